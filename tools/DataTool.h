// The velmora-data command line: info, export, skeleton and unpack. The program's main
// only forwards to RunDataTool, so the tests run the commands directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// args without the program name. Returns the exit status: 0 on success, 1 when
// a command failed, 2 for a wrong command line; errors are one line on err.
int RunDataTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// velmora-data unpack EXE OUT. Throws std::runtime_error on failure.
void UnpackCommand(const std::string& exePath, const std::string& outPath);

} // namespace velmora
