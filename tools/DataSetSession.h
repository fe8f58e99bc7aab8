// A game data set opened the way the game opens it: the data kept inside its
// executables unpacked into a private temporary folder, the data files found,
// every reader started and the game palette made. Closing releases the
// readers and removes the temporary folder.
#pragma once

#include <string>

namespace velmora {

class DataSetSession {
  public:
    // Throws std::runtime_error (or QuitRequest from a reader) when the set
    // cannot be loaded.
    explicit DataSetSession(const std::string& folder);
    ~DataSetSession();
    DataSetSession(const DataSetSession&) = delete;
    DataSetSession& operator=(const DataSetSession&) = delete;

  private:
    void Close();
    std::string previousTempFolder_;
    std::string tempFolder_;
};

} // namespace velmora
