// Articles and end texts: text chunks laid out as pages inside a frame of
// border pictures, driven by the text's own "^" commands. Three families:
// paged ("^P" starts a page, "^E" ends the text), plain (pages end at blank
// lines) and the Blake family with two-letter commands. ArticleLayout lays
// out one page onto an ArticleCanvas (the screen in play, a recording fake
// in tests); ShowArticle pages through a chunk with the cursor keys.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace velmora {

struct GameDefinition;

// What the layout draws with; coordinates in the 320 x 200 design space.
class ArticleCanvas {
public:
    virtual ~ArticleCanvas() = default;
    virtual void SetFont(int fontChunk) = 0;
    virtual int FontHeight() = 0;
    // False when the text cannot be measured in the current font.
    virtual bool MeasureText(const std::string& text, int& width, int& height) = 0;
    virtual void DrawText(const std::string& text, int colour, int x, int y) = 0;
    virtual bool PictureSize(int chunk, int& width, int& height) = 0;
    virtual void DrawPicture(int chunk, int x, int y) = 0;
    virtual int FirstPictureChunk() = 0;
    virtual void Log(const std::string& line) = 0;
};

// The game's facts an article needs.
struct ArticleRoles {
    int topPicture = -1;    // pt_topwindowpic
    int bottomPicture = -1; // pt_bottominfopic
    int leftPicture = -1;   // pt_leftwindowpic
    int rightPicture = -1;  // pt_rightwindowpic
    int font = -1;          // ft_endart
    bool blakeFamily = false;
    bool egaDataSet = false; // colours take one hex digit
};
ArticleRoles ArticleRolesOf(const GameDefinition& game, bool egaDataSet);

enum ArticleFamily : int { af_paged = 0, af_plain = 1, af_blake = 2 };

// The frame around the text (SetupArticle).
struct ArticleFrame {
    int top = 0;    // T
    int bottom = 0; // B
    int left = 0;   // L
    int right = 0;  // R
    int width = 0;  // W = 320 - L - R
    int centre = 0; // C
    int lines = 0;  // N
};

inline constexpr int kArticleTextLimit = 30000;
inline constexpr int kArticleWordLimit = 80;
inline constexpr int kMaxArticleLines = 200;

class ArticleLayout {
public:
    ArticleLayout(std::string text, const ArticleRoles& roles, ArticleCanvas& canvas);

    // SetupArticle and PrepareEndArt: the frame, the family and the page
    // count. A text past the limit ends the program.
    void Prepare();
    // DrawEndArt: false when there is no text.
    bool DrawPage(int page);

    int PageCount() const { return pageCount_; }
    int Family() const { return family_; }
    const ArticleFrame& Frame() const { return frame_; }
    int BackgroundColour() const { return background_; }
    // 1-based position of a page's first character (GetPageStart).
    int PageStart(int page) const;
    // The margins of the last page drawn, by line.
    int LeftMargin(int line) const { return leftMargin_[static_cast<std::size_t>(line)]; }
    int RightMargin(int line) const { return rightMargin_[static_cast<std::size_t>(line)]; }

private:
    enum Align { kLeft = 0, kCentre = 1, kRight = 2 };

    char At(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    int CountMarker(const std::string& marker) const;
    void HandleCommandWolf();
    void HandleCommandBlake();
    void HandleCtrls();
    void HandleWord();
    void DrawWord(const std::string& word);
    void NewLine();
    void DrawGraphic(int picture);
    void AdjustMarginsForGraphic(int width, int height);
    int FindPriorValue(const std::string& command, int fallback) const;
    bool LineOnlyHasCommands(std::size_t pos) const;
    void RipToEOL();
    int ParseNumber();
    int ParseHex(int digits);
    char GetNextChar();
    int SpaceWidth() const { return shadow_ ? 8 : 7; }

    std::string text_;
    std::string upper_;
    ArticleRoles roles_;
    ArticleCanvas& canvas_;
    ArticleFrame frame_;
    int family_ = af_paged;
    std::string marker_;
    int pageCount_ = 1;
    int background_ = 17;

    // The page being drawn.
    std::size_t pos_ = 0;
    int penX_ = 0;
    int penY_ = 0;
    int line_ = 0;
    std::vector<int> leftMargin_;
    std::vector<int> rightMargin_;
    int align_ = kLeft;
    std::string pending_;
    int colour_ = 0;
    bool highlight_ = false;
    int highlightColour_ = 0;
    bool shadow_ = false;
    int graphicX_ = -1;
    int graphicY_ = -1;
    bool pageDone_ = false;
    bool lineOnlyCommands_ = false;
    int fontHeight_ = 1;
};

// The page after a key in ShowArticle: Enter, Right, Down and Page Down
// turn on, Up, Page Up and Left back, within 1 .. pageCount; 0 leaves (Esc,
// or no key at all).
int TurnPage(int page, int pageCount, int key);

// The game whose articles ShowArticle shows (roles, game type); the game
// window sets it.
void SetArticleGame(const GameDefinition* game, bool egaDataSet);

// Shows a text chunk page by page: Enter, Right, Down and Page Down turn
// on, Up, Page Up and Left back, Esc leaves. A chunk that cannot be read
// shows nothing. needsScreen is only logged.
void ShowArticle(int chunk, bool needsScreen = true);

} // namespace velmora
