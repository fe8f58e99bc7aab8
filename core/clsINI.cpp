#include "core/clsINI.h"

#include "core/Services.h"
#include "core/modGlobal.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whole 32-bit number, halves to even; out-of-range values saturate.
std::int32_t RoundEvenToInt32(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

// The number a key reads as, when the whole key is one: surrounding blanks, an
// optional sign, digits with an optional decimal part, an optional exponent.
std::optional<double> KeyAsNumber(const std::string& key) {
    std::size_t i = 0;
    const std::size_t n = key.size();
    while (i < n && IsBlank(key[i]))
        ++i;
    const std::size_t start = i;
    if (i < n && (key[i] == '+' || key[i] == '-'))
        ++i;
    int digits = 0;
    while (i < n && IsDigit(key[i])) {
        ++i;
        ++digits;
    }
    if (i < n && key[i] == '.') {
        ++i;
        while (i < n && IsDigit(key[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (key[i] == 'e' || key[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (key[j] == '+' || key[j] == '-'))
            ++j;
        if (j >= n || !IsDigit(key[j]))
            return std::nullopt;
        while (j < n && IsDigit(key[j]))
            ++j;
        i = j;
    }
    const std::size_t end = i;
    while (i < n && IsBlank(key[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    return std::strtod(key.substr(start, end - start).c_str(), nullptr);
}

// Numeric keys first in numeric order, then the rest by character codes;
// equal keys after the existing equal ones.
bool GoesBefore(const std::string& newKey, const std::string& existingKey) {
    const auto newNumber = KeyAsNumber(newKey);
    if (newNumber) {
        const auto existingNumber = KeyAsNumber(existingKey);
        return !existingNumber || RoundEvenToInt32(*existingNumber) > RoundEvenToInt32(*newNumber);
    }
    // char_traits<char> compares as unsigned char: plain character codes.
    return existingKey.compare(newKey) > 0;
}

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

// Settings files are a few kilobytes; anything past this is not one.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// Why the file at status cannot be a settings file, or empty text. Only a
// regular file can be: a FIFO would block the read and a device (a link to
// /dev/zero) would never end it.
std::string RefusalOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        return "is not a regular file";
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxFileBytes)
        return "is larger than 1 MiB";
    return {};
}

void ShowSaveError(const std::string& reason) {
    Services().messages->ShowMessage("Could not save INI file.", "clsINI.SaveFile: " + reason,
                                     MessageIcon::Error);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that path names once its symbolic links are followed, so that a
// save replaces the link's target rather than the link. A dangling link names
// the file it would create; a loop of links is left for the save to fail on.
std::string LinkTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            return current;
        target.resize(static_cast<std::size_t>(length));
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

// Reads a settings file whole into text. A missing or unreadable file gives
// empty text quietly; a file that cannot be one gives empty text and the
// reason in refusal.
std::string ReadSettingsText(const std::string& fileName, std::string& refusal) {
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat status {};
    // A folder reads as nothing, as before; its save says "Is a directory".
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return {};
    }
    refusal = RefusalOf(status);
    char buffer[8192];
    while (refusal.empty()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // The file may have grown since it was looked at.
        if (text.size() > kMaxFileBytes)
            refusal = "is larger than 1 MiB";
    }
    ::close(fd);
    if (!refusal.empty())
        text.clear();
    return text;
}

} // namespace

double LeadingNumber(const std::string& text) {
    // Gather the number's characters, skipping blanks, until something that
    // cannot continue it.
    std::string number;
    bool digitsSeen = false;
    bool pointSeen = false;
    bool exponentSeen = false;
    bool exponentDigits = false;
    for (const char c : text) {
        if (IsBlank(c) || c == '\n')
            continue;
        if (IsDigit(c)) {
            number += c;
            (exponentSeen ? exponentDigits : digitsSeen) = true;
        } else if ((c == '+' || c == '-') &&
                   (number.empty() || (exponentSeen && number.back() == 'e'))) {
            number += c;
        } else if (c == '.' && !pointSeen && !exponentSeen) {
            number += c;
            pointSeen = true;
        } else if ((c == 'e' || c == 'E') && digitsSeen && !exponentSeen) {
            number += 'e';
            exponentSeen = true;
        } else {
            break;
        }
    }
    if (!digitsSeen)
        return 0.0;
    if (exponentSeen && !exponentDigits)
        number.erase(number.find('e'));
    return std::strtod(number.c_str(), nullptr);
}

void clsINI::LoadINI(const std::string& fileName) {
    sections_.clear();
    fileName_ = fileName;
    if (fileName.empty())
        return;
    std::string refusal;
    const std::string text = ReadSettingsText(fileName, refusal);
    if (!refusal.empty())
        Services().messages->ShowMessage("Could not read INI file.",
                                         "clsINI.LoadINI: " + fileName + " " + refusal,
                                         MessageIcon::Error);

    int current = -1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at CR LF, a lone CR, or a lone LF (a file edited on
        // Linux); the program itself writes CR LF.
        const std::size_t brk = text.find_first_of("\r\n", pos);
        const std::size_t end = brk == std::string::npos ? text.size() : brk;
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (brk != std::string::npos && text[brk] == '\r' && pos < text.size() &&
            text[pos] == '\n')
            ++pos;
        if (line.empty())
            continue;
        if (line[0] == '[') {
            if (line.size() >= 2) // a bare "[" names nothing
                current = AppendSection(line.substr(1, line.size() - 2));
            continue;
        }
        if (line[0] == ';')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || current < 0)
            continue;
        InsertEntry(current, line.substr(0, equals), line.substr(equals + 1));
    }
}

std::string clsINI::ReadString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    const int s = FindSection(section);
    if (s < 0)
        return defaultValue;
    const int k = FindKey(s, key);
    if (k < 0)
        return defaultValue;
    return sections_[static_cast<std::size_t>(s)].entries[static_cast<std::size_t>(k)].value;
}

std::int32_t clsINI::ReadLong(const std::string& section, const std::string& key,
                              std::int32_t defaultValue) const {
    return RoundEvenToInt32(LeadingNumber(ReadString(section, key, std::to_string(defaultValue))));
}

void clsINI::WriteValue(const std::string& section, const std::string& key,
                        const std::string& value) {
    int s = FindSection(section);
    if (s < 0) {
        s = AppendSection(section);
        InsertEntry(s, key, value);
    } else {
        const int k = FindKey(s, key);
        if (k >= 0)
            sections_[static_cast<std::size_t>(s)].entries[static_cast<std::size_t>(k)].value =
                value;
        else
            InsertEntry(s, key, value);
    }
    SaveFile();
}

void clsINI::DeleteKey(const std::string& section, const std::string& key) {
    const int s = FindSection(section);
    if (s >= 0) {
        const int k = FindKey(s, key);
        if (k >= 0) {
            auto& entries = sections_[static_cast<std::size_t>(s)].entries;
            entries.erase(entries.begin() + k);
        }
    }
    SaveFile();
}

void clsINI::DeleteSection(const std::string& section) {
    const int s = FindSection(section);
    if (s >= 0)
        sections_.erase(sections_.begin() + s);
    SaveFile();
}

void clsINI::SaveFile() {
    if (!allowSaveFile_)
        return;
    const std::string failure = WriteFileOut();
    // A full disk fails every save the same way: it is told once, until a
    // save works again.
    if (!failure.empty() && !saveFailureShown_)
        ShowSaveError(failure);
    saveFailureShown_ = !failure.empty();
}

std::string clsINI::WriteFileOut() const {
    if (fileName_.empty())
        return SystemErrorText(ENOENT);
    const std::string target = LinkTarget(fileName_);
    // What would not be read is not replaced either; a folder is left for the
    // rename to refuse.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        const std::string refusal = RefusalOf(status);
        if (!refusal.empty())
            return target + " " + refusal;
    }
    const int error = WriteFileAtomically(target, FileText());
    return error != 0 ? SystemErrorText(error) : std::string();
}

std::string clsINI::FileText() const {
    std::string text;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        if (s > 0)
            text += "\r\n";
        text += "[" + sections_[s].name + "]\r\n";
        for (const IniEntry& entry : sections_[s].entries)
            text += entry.key + "=" + entry.value + "\r\n";
    }
    return text;
}

int clsINI::NumberOfKeys(const std::string& section) const {
    const int s = FindSection(section);
    return s < 0 ? 0 : static_cast<int>(sections_[static_cast<std::size_t>(s)].entries.size());
}

std::string clsINI::SectionName(int index) const {
    if (index < 0 || index >= NumberOfSections())
        return {};
    return sections_[static_cast<std::size_t>(index)].name;
}

std::string clsINI::KeyName(const std::string& section, int index) const {
    const int s = FindSection(section);
    if (s < 0)
        return {};
    const auto& entries = sections_[static_cast<std::size_t>(s)].entries;
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return {};
    return entries[static_cast<std::size_t>(index)].key;
}

void clsINI::KeyName(const std::string& section, int index, const std::string& newKey) {
    const int s = FindSection(section);
    if (s < 0)
        return;
    auto& entries = sections_[static_cast<std::size_t>(s)].entries;
    if (index >= 0 && index < static_cast<int>(entries.size()))
        entries[static_cast<std::size_t>(index)].key = newKey;
}

int clsINI::FindSection(const std::string& name) const {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int clsINI::FindKey(int section, const std::string& key) const {
    const auto& entries = sections_[static_cast<std::size_t>(section)].entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int clsINI::AppendSection(const std::string& name) {
    sections_.push_back(IniSection{name, {}});
    return static_cast<int>(sections_.size()) - 1;
}

int clsINI::InsertEntry(int section, const std::string& key, const std::string& value) {
    auto& entries = sections_[static_cast<std::size_t>(section)].entries;
    std::size_t at = entries.size();
    if (sorted_) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (GoesBefore(key, entries[i].key)) {
                at = i;
                break;
            }
        }
    }
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), IniEntry{key, value});
    return static_cast<int>(at);
}

} // namespace velmora
