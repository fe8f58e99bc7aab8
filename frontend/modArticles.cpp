/*
 * Splits a text with "^" commands into pages and draws one page at a time on a canvas. Prepare has
 * to run before DrawPage: it measures the frame, picks the family and its page marker, and counts
 * the pages. DrawPage resets the page's state, finds its start and walks pos_ through the text,
 * while the handlers consume characters and move the pen until pageDone_ is set or the text ends.
 * Searches for markers and commands use upper_, an upper-case copy of the same length, so a
 * position in one string holds in the other. Margins are kept per line so that pictures can push
 * the text aside.
 */
#include "frontend/modArticles.h"

#include "core/modGlobal.h"
#include "platform/KeyCodes.h"
#include "script/GameDefinition.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velmora {

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Knows upper-case letters only, so callers convert first; anything that is no hex digit counts as
// 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What follows a Blake command's two letters.
enum class BlakeArgument { None, Decimal, Hex2, Hex3, Picture };

// Expects the command in upper case. LineOnlyHasCommands skips arguments by this table, so an
// entry has to agree with what HandleCommandBlake reads for the same command. None covers commands
// without an argument and unknown ones alike.
BlakeArgument ArgumentOf(const std::string& command) {
    static const char* const hex2[] = {"FC", "BC", "HC", "SC", "AX", "AY", "DC", "LC"};
    static const char* const hex3[] = {"PX", "PY", "LM", "RM"};
    static const char* const decimal[] = {"FN", "BX", "PS", "RX", "RY",
                                          "SB", "SP", "ST", "SX", "SY"};
    if (command == "SH")
        return BlakeArgument::Picture;
    for (const char* name : hex2)
        if (command == name)
            return BlakeArgument::Hex2;
    for (const char* name : hex3)
        if (command == name)
            return BlakeArgument::Hex3;
    for (const char* name : decimal)
        if (command == name)
            return BlakeArgument::Decimal;
    return BlakeArgument::None;
}

} // namespace

int TurnPage(int page, int pageCount, int key) {
    switch (key) {
    case 0:
    case key::Esc:
        return 0;
    case key::Enter:
    case key::Right:
    case key::Down:
    case key::PageDown:
        return page < pageCount ? page + 1 : page;
    case key::Up:
    case key::PageUp:
    case key::Left:
        return page > 1 ? page - 1 : page;
    default:
        // ShowArticle then draws the same page again.
        return page;
    }
}

ArticleRoles ArticleRolesOf(const GameDefinition& game, bool egaDataSet) {
    ArticleRoles roles;
    roles.topPicture = game.PictureRoles[pt_topwindowpic];
    roles.bottomPicture = game.PictureRoles[pt_bottominfopic];
    roles.leftPicture = game.PictureRoles[pt_leftwindowpic];
    roles.rightPicture = game.PictureRoles[pt_rightwindowpic];
    roles.font = game.FontRoles[ft_endart];
    roles.blakeFamily = game.GameType == gt_blakestone;
    roles.egaDataSet = egaDataSet;
    return roles;
}

ArticleLayout::ArticleLayout(std::string text, const ArticleRoles& roles, ArticleCanvas& canvas)
    : text_(std::move(text)), upper_(Upper(text_)), roles_(roles), canvas_(canvas) {}

// Moves on by one character after a hit, so overlapping markers count too: three "\r\n" in a row
// hold the blank-line marker twice.
int ArticleLayout::CountMarker(const std::string& marker) const {
    int count = 0;
    for (std::size_t at = upper_.find(marker); at != std::string::npos;
         at = upper_.find(marker, at + 1))
        ++count;
    return count;
}

void ArticleLayout::Prepare() {
    if (static_cast<int>(text_.size()) > kArticleTextLimit)
        QuitWithMessage("EndArt text is past the bomb point limit: 30000");
    // SetupArticle: the frame, measured in the end-art font.
    canvas_.SetFont(roles_.font);
    int width = 0;
    int height = 0;
    auto size = [&](int chunk, bool horizontal) {
        // A border picture that is not there takes no room.
        if (chunk < 0 || !canvas_.PictureSize(chunk, width, height))
            return 0;
        return horizontal ? width : height;
    };
    frame_.top = size(roles_.topPicture, false);
    frame_.bottom = size(roles_.bottomPicture, false);
    frame_.left = size(roles_.leftPicture, true);
    frame_.right = size(roles_.rightPicture, true);
    frame_.width = 320 - frame_.left - frame_.right;
    // Side pictures 8 wide leave a width of 304 and a centre of 152. Halves go to the even number
    // in the default rounding mode: a width of 305 also gives 152.
    frame_.centre = static_cast<int>(std::nearbyint(frame_.width / 2.0));
    const int fontHeight = std::max(1, canvas_.FontHeight());
    // With top and bottom 8 high and a font height of 10, (184 - 16) / 10 gives 16 lines. At least
    // one line is kept, so the margin tables have an entry to index.
    frame_.lines = std::clamp((184 - frame_.top - frame_.bottom) / fontHeight, 1, kMaxArticleLines);

    if (text_.empty()) {
        pageCount_ = 1;
        return;
    }
    if (roles_.blakeFamily)
        family_ = af_blake;
    else
        family_ = upper_.find("^P") != std::string::npos ? af_paged : af_plain;
    bool xxMarker = false;
    if (family_ == af_paged) {
        marker_ = "^P";
    } else if (family_ == af_plain) {
        marker_ = "\r\n\r\n";
    } else {
        marker_ = "^EP";
        // Without a single "^EP" the pages are told apart by "^XX" instead.
        if (CountMarker(marker_) == 0) {
            marker_ = "^XX";
            xxMarker = true;
        }
    }
    pageCount_ = CountMarker(marker_);
    // A marker at the very start opens the first page rather than a second.
    if ((family_ != af_blake || xxMarker) && pageCount_ >= 2 && PageStart(pageCount_) == 1)
        --pageCount_;
}

// Page n starts at the marker found by search n - 1, and a last search that finds nothing gives 1.
// In "^PAB\r\n^PCD" the search for page 2 starts at index 1, finds index 6 and returns 7; DrawPage
// takes the 1 off again.
int ArticleLayout::PageStart(int page) const {
    if (page <= 1)
        return 1;
    std::size_t start = 1; // the first search from the second character
    std::size_t found = std::string::npos;
    for (int i = 0; i < page - 1; ++i) {
        found = upper_.find(marker_, start);
        start = found == std::string::npos ? 0 : found + 1;
    }
    return found == std::string::npos ? 1 : static_cast<int>(found) + 1;
}

bool ArticleLayout::DrawPage(int page) {
    if (text_.empty())
        return false;
    const ArticleFrame& f = frame_;
    if (roles_.topPicture >= 0 && f.top > 0)
        canvas_.DrawPicture(roles_.topPicture, 0, 0);
    if (roles_.bottomPicture >= 0 && f.bottom > 0)
        canvas_.DrawPicture(roles_.bottomPicture, f.left, 200 - f.bottom);
    if (roles_.leftPicture >= 0 && f.left > 0)
        canvas_.DrawPicture(roles_.leftPicture, 0, f.top);
    if (roles_.rightPicture >= 0 && f.right > 0)
        canvas_.DrawPicture(roles_.rightPicture, 320 - f.right, f.top);
    canvas_.DrawText("pg " + std::to_string(page) + " of " + std::to_string(pageCount_), 79, 213,
                     183);

    canvas_.SetFont(roles_.font);
    fontHeight_ = std::max(1, canvas_.FontHeight());
    // Pages can be drawn in any order, so pen, margins and colours start afresh here.
    align_ = kLeft;
    pending_.clear();
    colour_ = 0;
    highlight_ = false;
    highlightColour_ = 0;
    shadow_ = false;
    // Side pictures 8 wide put the left margin at 16 and the right one at 304 on all lines;
    // AdjustMarginsForGraphic later narrows single lines.
    leftMargin_.assign(static_cast<std::size_t>(f.lines), f.left + 8);
    rightMargin_.assign(static_cast<std::size_t>(f.lines), f.width);
    penX_ = f.left + 8;
    penY_ = f.top + 8;
    line_ = 0;
    pageDone_ = false;
    lineOnlyCommands_ = false;

    pos_ = static_cast<std::size_t>(PageStart(page) - 1);
    // A later page of a plain text starts on its blank-line marker, and this carries pos_ past it.
    while (!AtEnd() && static_cast<unsigned char>(At(pos_)) < 32)
        ++pos_;

    if (family_ == af_blake) {
        std::fill(leftMargin_.begin(), leftMargin_.end(), 1);
        std::fill(rightMargin_.begin(), rightMargin_.end(), f.width - 1);
        penX_ = 1;
        penY_ = 1;
        // A first line made up of commands is skipped; the searches below still find its colours,
        // since they cover the whole text.
        if (LineOnlyHasCommands(pos_))
            RipToEOL();
        canvas_.SetFont(5);
        fontHeight_ = std::max(1, canvas_.FontHeight());
        highlightColour_ = FindPriorValue("^HC", highlightColour_);
        background_ = FindPriorValue("^BC", 0);
        colour_ = FindPriorValue("^FC", 15);
        if (upper_.find("^SC") != std::string::npos)
            shadow_ = true;
        // -1 means no position given, and a "^SH" then draws from the pen.
        graphicX_ = -1;
        graphicY_ = -1;
    }
    // A paged text's page starts on its own "^P". Left in place, it would end the page at once.
    // The rest of the marker's line is dropped with it.
    if (upper_.compare(pos_, marker_.size(), marker_) == 0)
        RipToEOL();

    // Each branch consumes at least one character, which is what brings the loop to an end.
    while (!pageDone_ && !AtEnd()) {
        const char c = At(pos_);
        if (c == '^') {
            ++pos_;
            if (family_ == af_blake)
                HandleCommandBlake();
            else
                HandleCommandWolf();
        } else if (c == '\t') {
            // On to the next multiple of 8: 13 becomes 16, and 16 becomes 24.
            penX_ = (penX_ + 8) / 8 * 8;
            ++pos_;
        } else if (static_cast<unsigned char>(c) < 32) {
            HandleCtrls();
        } else if (c == ' ') {
            penX_ += 7;
            ++pos_;
        } else if (c == ';') {
            // Reached just where a word could begin; a ';' further inside a word is drawn, since
            // HandleWord has already taken it.
            RipToEOL(); // a comment to the end of the line
        } else {
            HandleWord();
        }
    }
    return true;
}

void ArticleLayout::HandleCtrls() {
    const char c = GetNextChar();
    // A carriage return is consumed without effect, so "\r\n" makes one new line.
    if (c != '\n')
        return;
    // A line that held nothing but commands takes up no height. The flag was set when that line
    // began.
    if (!lineOnlyCommands_)
        NewLine();
    if (family_ == af_plain) {
        if (At(pos_) == '\r' && At(pos_ + 1) == '\n')
            pageDone_ = true; // a blank line ends the page
    } else if (family_ == af_blake) {
        lineOnlyCommands_ = LineOnlyHasCommands(pos_);
    }
}

void ArticleLayout::NewLine() {
    // Centred and right-aligned words wait in pending_ until here, because their place depends on
    // the width of the whole line.
    if (align_ != kLeft && !pending_.empty())
        DrawWord(Trimmed(pending_));
    ++line_;
    if (line_ < frame_.lines) {
        penX_ = leftMargin_[static_cast<std::size_t>(line_)];
        penY_ += fontHeight_ + (shadow_ ? 1 : 0);
        return;
    }
    // The rest of the page's text does not fit: on to the next page break.
    pageDone_ = true;
    // Text that overflows is not carried over: the next page begins at its own marker, through
    // PageStart.
    std::size_t next = std::string::npos;
    for (std::size_t at = upper_.find('^', pos_); at != std::string::npos;
         at = upper_.find('^', at + 1)) {
        const char letter = At(at + 1);
        if (letter == 'E' || letter == 'e' || letter == 'P' || letter == 'p') {
            next = at + 2;
            break;
        }
    }
    pos_ = next == std::string::npos ? text_.size() : std::min(next, text_.size());
}

void ArticleLayout::HandleWord() {
    std::string word(1, GetNextChar());
    // In the Blake family a command may follow a word directly; in the others a '^' inside a word
    // is drawn as text.
    while (!AtEnd() && static_cast<unsigned char>(At(pos_)) > 32 &&
           !(family_ == af_blake && At(pos_) == '^'))
        word += GetNextChar();
    // 80 characters still pass, 81 end the program.
    if (static_cast<int>(word.size()) > kArticleWordLimit)
        QuitWithMessage("PageLayout: Word limit exceeded: " + word);
    if (align_ == kLeft)
        DrawWord(word);
    else
        pending_ += word + " ";
    while (!AtEnd() && At(pos_) == ' ') {
        penX_ += SpaceWidth();
        ++pos_;
    }
}

void ArticleLayout::DrawWord(const std::string& word) {
    const int colour = highlight_ ? highlightColour_ : colour_;
    int width = 0;
    int height = 0;
    if (!canvas_.MeasureText(word, width, height)) {
        pageDone_ = true;
        return;
    }
    auto line = [this] {
        // "^L" can put line_ outside the frame, so the margin index is held within the tables.
        return static_cast<std::size_t>(std::clamp(line_, 0, frame_.lines - 1));
    };
    if (align_ == kLeft) {
        // A word wider than the frame fits on no line and is drawn where the pen is. Others move
        // down until one fits, as margins differ by line: at pen 290 a word 30 wide would reach
        // 320, past a margin of 304. The loop also stops when the page is full.
        if (width <= frame_.width) {
            while (rightMargin_[line()] < penX_ + width) {
                NewLine();
                if (pageDone_)
                    return;
            }
        }
    } else if (align_ == kCentre) {
        penX_ = static_cast<int>(std::nearbyint(frame_.centre - width / 2.0));
        pending_.clear();
        align_ = kLeft;
    } else {
        penX_ = rightMargin_[line()] - width;
        pending_.clear();
    }
    canvas_.DrawText(word, colour, penX_, penY_);
    penX_ += width;
}

void ArticleLayout::HandleCommandWolf() {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(GetNextChar())));
    switch (letter) {
    case 'B':
        canvas_.Log("Box command!");
        for (int i = 0; i < 4; ++i)
            ParseNumber(); // graphic y, x, width, height: nothing is drawn
        RipToEOL();
        break;
    case ';':
        RipToEOL();
        break;
    case 'P':
    case 'E':
        pageDone_ = true;
        --pos_;
        break;
    case 'C':
        // "^C4F" gives 4 * 16 + 15 = 79; an EGA data set reads the 4 alone.
        colour_ = ParseHex(roles_.egaDataSet ? 1 : 2);
        break;
    case '>':
        penX_ = 160;
        GetNextChar();
        break;
    case 'L': {
        const int y = ParseNumber();
        line_ = static_cast<int>(std::nearbyint(static_cast<double>(y - frame_.top) / fontHeight_));
        penY_ = line_ * fontHeight_ + frame_.top;
        penX_ = ParseNumber();
        RipToEOL();
        break;
    }
    case 'G': {
        // DrawGraphic adds the 8 back to both, so the picture lands at the coordinates in the
        // text.
        graphicY_ = ParseNumber() - 8;
        graphicX_ = ParseNumber() - 8;
        const int picture = ParseNumber();
        RipToEOL();
        DrawGraphic(picture);
        break;
    }
    case 'T': {
        graphicY_ = ParseNumber() - 8;
        graphicX_ = ParseNumber() - 8;
        const int picture = ParseNumber();
        ParseNumber(); // the time it would wait
        RipToEOL();
        int width = 0;
        int height = 0;
        // The picture is measured but not drawn, and unlike "^G" a missing one ends the program.
        if (!canvas_.PictureSize(picture, width, height))
            QuitWithMessage("Error loading timed picture: " + std::to_string(picture));
        // Makes x a multiple of 8 no larger than 248: 92 becomes 88.
        graphicX_ &= 248;
        AdjustMarginsForGraphic(width, height);
        break;
    }
    default:
        canvas_.Log(std::string("Unknown ENDART Command: ") + letter);
        break;
    }
}

void ArticleLayout::HandleCommandBlake() {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(GetNextChar())));
    if (first == ';') {
        RipToEOL();
        return;
    }
    const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(GetNextChar())));
    const std::string command{first, second};
    if (command == "FN") {
        // "^FN4" selects font chunk 5. The new height changes the line step, while the number of
        // lines stays as Prepare set it.
        canvas_.SetFont(ParseNumber() + 1);
        fontHeight_ = std::max(1, canvas_.FontHeight());
    } else if (command == "FC") {
        colour_ = ParseHex(2);
    } else if (command == "BC") {
        background_ = ParseHex(2);
    } else if (command == "LJ" || command == "CE" || command == "RJ") {
        align_ = command == "LJ" ? kLeft : command == "CE" ? kCentre : kRight;
        pending_.clear();
    } else if (command == "HC") {
        highlightColour_ = ParseHex(2);
    } else if (command == "HO" || command == "HF") {
        highlight_ = command == "HO";
    } else if (command == "SH") {
        GetNextChar(); // the separator
        // "5A" is 90 and gives picture 33.
        const int picture = ParseHex(2) - 57;
        if (graphicX_ == -1)
            graphicX_ = penX_;
        if (graphicY_ == -1)
            graphicY_ = penY_;
        DrawGraphic(picture);
    } else if (command == "EP" || command == "XX") {
        pageDone_ = true;
    } else if (command == "PX") {
        graphicX_ = ParseHex(3);
    } else if (command == "PY") {
        graphicY_ = ParseHex(3) - 8;
    } else if (command == "SC") {
        ParseHex(2);
        shadow_ = true;
    } else {
        // These commands have no effect here, but their arguments must be consumed or the digits
        // would be drawn as text.
        switch (ArgumentOf(command)) {
        case BlakeArgument::Hex2:
            ParseHex(2);
            break;
        case BlakeArgument::Hex3:
            ParseHex(3);
            break;
        case BlakeArgument::Decimal:
            ParseNumber();
            break;
        default:
            if (command != "BE" && command != "DM" && command != "PA" && command != "RL" &&
                command != "SL")
                canvas_.Log("Unknown ENDART Command: " + command);
            break;
        }
    }
}

void ArticleLayout::DrawGraphic(int picture) {
    int width = 0;
    int height = 0;
    if (picture < canvas_.FirstPictureChunk() || !canvas_.PictureSize(picture, width, height)) {
        graphicX_ = -1;
        graphicY_ = -1;
        return;
    }
    graphicX_ += 8;
    graphicY_ += 8;
    canvas_.DrawPicture(picture, graphicX_, graphicY_);
    AdjustMarginsForGraphic(width, height);
    if (family_ == af_blake) {
        // The position is used up, so the next "^SH" starts from the pen unless it is placed
        // again.
        graphicX_ = -1;
        graphicY_ = -1;
    }
}

void ArticleLayout::AdjustMarginsForGraphic(int width, int height) {
    // The lines beside the picture: with top 8, font height 10, y 40 and height 50, these are 3 to
    // 8, cut off at the frame's last line.
    const int first = std::max(0, (graphicY_ - frame_.top) / fontHeight_);
    const int last = std::min(frame_.lines - 1, (graphicY_ - frame_.top + height) / fontHeight_);
    // The picture's middle decides which side gives way. At x 200 and 64 wide it is 232, right of
    // a centre of 152, so text stops at 192; a picture on the left pushes the left margin 8 past
    // its right edge.
    const bool rightHalf = graphicX_ + width / 2 > frame_.centre;
    for (int l = first; l <= last; ++l) {
        if (rightHalf)
            rightMargin_[static_cast<std::size_t>(l)] = graphicX_ - 8;
        else
            leftMargin_[static_cast<std::size_t>(l)] = graphicX_ + width + 8;
    }
    const int current = std::clamp(line_, 0, frame_.lines - 1);
    // The current line may just have been narrowed, so the pen moves clear of the picture.
    penX_ = std::max(penX_, leftMargin_[static_cast<std::size_t>(current)]);
}

int ArticleLayout::FindPriorValue(const std::string& command, int fallback) const {
    // Takes the first occurrence in the whole text, wherever the page starts. "^FC1F" gives 31,
    // and digits missing at the end count as 0.
    const std::size_t at = upper_.find(command);
    if (at == std::string::npos)
        return fallback;
    int value = 0;
    for (std::size_t i = at + 3; i < at + 5; ++i)
        value = value * 16 + HexDigit(i < upper_.size() ? upper_[i] : '\0');
    return value;
}

bool ArticleLayout::LineOnlyHasCommands(std::size_t pos) const {
    bool sawCommand = false;
    while (true) {
        if (pos >= text_.size())
            return true;
        const char c = text_[pos];
        // An empty line has shown no command, so it gives false and keeps its height.
        if (c != '^')
            return sawCommand && static_cast<unsigned char>(c) <= 32;
        if (At(pos + 1) == ';')
            return true; // a comment line holds no text
        const std::string command = upper_.substr(pos + 1, 2);
        if (command == "EP" || command == "XX")
            return true;
        // Past the '^' and the two letters; the argument is then skipped just as
        // HandleCommandBlake would read it.
        pos += 3;
        switch (ArgumentOf(command)) {
        case BlakeArgument::Hex2:
            pos += 2;
            break;
        case BlakeArgument::Hex3:
            pos += 3;
            break;
        case BlakeArgument::Picture:
            pos += 3;
            break;
        case BlakeArgument::Decimal:
            while (pos < text_.size() && !IsDigit(text_[pos]))
                ++pos;
            while (pos < text_.size() && IsDigit(text_[pos]))
                ++pos;
            break;
        case BlakeArgument::None:
            break;
        }
        sawCommand = true;
    }
}

void ArticleLayout::RipToEOL() {
    // The line break is consumed as well, so HandleCtrls does not see it and the line adds no
    // height.
    const std::size_t at = text_.find("\r\n", pos_);
    if (at != std::string::npos) {
        pos_ = at + 2;
        return;
    }
    // To the last character, and past it when already there: the layout
    // always moves on.
    pos_ = text_.empty() || pos_ + 1 >= text_.size() ? text_.size() : text_.size() - 1;
}

int ArticleLayout::ParseNumber() {
    // Whatever stands before the next digit is skipped, line breaks and minus signs included; with
    // no digit left the result is 0.
    while (!AtEnd() && !IsDigit(At(pos_)))
        ++pos_;
    long value = 0;
    while (!AtEnd() && IsDigit(At(pos_))) {
        value = std::min<long>(value * 10 + (At(pos_) - '0'), 1L << 30);
        ++pos_;
    }
    return static_cast<int>(value);
}

// Consumes the given number of characters even when they are no hex digits, stopping early just at
// the end of the text: "0A0" gives 160.
int ArticleLayout::ParseHex(int digits) {
    int value = 0;
    for (int i = 0; i < digits; ++i)
        value = value * 16 +
                HexDigit(static_cast<char>(std::toupper(static_cast<unsigned char>(GetNextChar()))));
    return value;
}

char ArticleLayout::GetNextChar() {
    // At the end pos_ stays put, so the parsers can ask for more characters than there are.
    if (AtEnd())
        return '\0';
    return text_[pos_++];
}

} // namespace velmora
