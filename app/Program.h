// The program's run from a parsed command line: the program folder, the
// start-up window or a load without it, and the orderly stop on a fatal
// error. Returns the exit status.
#pragma once

#include "app/CommandLine.h"

namespace velmora {

int RunProgram(const CommandLine& options);

} // namespace velmora
