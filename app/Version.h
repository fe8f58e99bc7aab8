/*
 * Declares the one function through which other code reads the version text.
 */
#pragma once

namespace velmora {
const char* VersionText();
}
