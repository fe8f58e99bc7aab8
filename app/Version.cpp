/*
 * Holds the version text as a string literal, valid for the whole run.
 */
#include "app/Version.h"

namespace velmora {
const char* VersionText() { return "0.1.0"; }
} // namespace velmora
