// Runs velmora-data in-process and keeps what it printed.
#pragma once

#include "tools/DataTool.h"

#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunDataTool(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace velmora::test
