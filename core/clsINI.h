// clsINI: a settings file of [sections] and key=value lines, held in memory,
// answering lookups with defaults and written back whole after every change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;
};

class clsINI {
  public:
    // Discards everything held, remembers the name and reads the file. A
    // missing file or an empty name leaves no sections.
    void LoadINI(const std::string& fileName);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue = {}) const;
    // The leading decimal number of the value (or of the default's text when
    // the key is missing), rounded half to even; no number gives 0.
    std::int32_t ReadLong(const std::string& section, const std::string& key,
                          std::int32_t defaultValue) const;

    // Each of these saves the whole file afterwards.
    void WriteValue(const std::string& section, const std::string& key, const std::string& value);
    void DeleteKey(const std::string& section, const std::string& key);
    void DeleteSection(const std::string& section);

    // Replaces the file atomically when saving is allowed. On failure the
    // user is told (once, until a save works again) and the data stays in
    // memory.
    void SaveFile();

    int NumberOfSections() const { return static_cast<int>(sections_.size()); }
    int NumberOfKeys(const std::string& section) const;
    std::string SectionName(int index) const;
    std::string KeyName(const std::string& section, int index) const;
    // Renames an entry in place: no re-sorting, no save.
    void KeyName(const std::string& section, int index, const std::string& newKey);

    const std::string& FileName() const { return fileName_; }
    bool AllowSaveFile() const { return allowSaveFile_; }
    void AllowSaveFile(bool allow) { allowSaveFile_ = allow; }

  private:
    int FindSection(const std::string& name) const;
    int FindKey(int section, const std::string& key) const;
    int AppendSection(const std::string& name);
    int InsertEntry(int section, const std::string& key, const std::string& value);
    std::string FileText() const;
    // Writes the file; returns "" or why it could not be written.
    std::string WriteFileOut() const;

    std::string fileName_;
    bool allowSaveFile_ = true;
    // Keys always go in sorted position; kept as a member because the format
    // knows it as one, but nothing outside may switch it off.
    const bool sorted_ = true;
    // A failure already told: a full disk fails every save the same way.
    bool saveFailureShown_ = false;
    std::vector<IniSection> sections_;
};

// The leading decimal number of text as the settings file reads numbers:
// blanks inside the number are skipped, trailing text is ignored, no number
// gives 0. Exposed for the callers that convert settings themselves.
double LeadingNumber(const std::string& text);

} // namespace velmora
