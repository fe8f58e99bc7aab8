// Program-wide services: the debug log, the orderly fatal stop, the
// temporary folder, little-endian reads from open files, and two small
// mathematical helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace velmora {

// Thrown by QuitWithMessage. It unwinds to the top of the program, where the
// shut-down runs and ReportQuit shows the box; nothing exits deep inside.
class QuitRequest : public std::runtime_error {
public:
    explicit QuitRequest(const std::string& text) : std::runtime_error(text) {}
};

// Full path of Debug.log; empty means logging is off.
const std::string& DebugLogPath();
void SetDebugLogPath(const std::string& path);

// The program's per-user temporary folder.
const std::string& TempFolder();
void SetTempFolder(const std::string& path);
// The per-user default: $XDG_RUNTIME_DIR/velmora, else /tmp/velmora-<uid>.
std::string DefaultTempFolder();

// Appends "<ticks>\t<message>\r\n" when logging is on.
void WriteDebugLog(const std::string& message);

// Orderly fatal stop: throws QuitRequest carrying the text.
[[noreturn]] void QuitWithMessage(const std::string& text);

// At the top of the program, after the shut-down: logs "QUIT: " and the text
// and shows the "ERROR" box.
void ReportQuit(const QuitRequest& quit);

// Creates the temporary folder (mode 0700) if missing and checks that it is a
// folder owned by this user that nobody else can write; when it is not, a
// fresh private folder beside it (mkdtemp) becomes the temporary folder.
void VerifyTempFolder();
// Deletes every file directly inside the temporary folder.
void ClearTempFolder();
// At the end of the run: removes a fresh folder that VerifyTempFolder made
// (with what it holds); the usual folder stays.
void ReleaseTempFolder();

// Reads count (1-4) bytes little-endian at position (1-based; 0 or less reads
// at the current position). Four bytes give a signed value.
std::int32_t ReadFileBytes(std::FILE* file, int count, long position = 0);

bool FileHasData(const std::string& path);
// Writes text to path by way of a temporary file in the same folder, so the
// old file stays whole until the new one is complete (keeping its
// permissions). Returns 0 or errno.
// The temporary file is ".NAME-PID-XXXXXX" beside it.
int WriteFileAtomically(const std::string& path, const std::string& text);
// Removes the temporary files that writes of path killed half-way left
// beside it; those of running processes stay.
void RemoveStaleTempFiles(const std::string& path);
std::string FileNameFromPath(const std::string& path, bool keepExtension);

// The program's one pseudo-random sequence, never seeded from the clock.
double RandomFraction();
int RandomByte();
// Restarts the sequence (tests, demos).
void ResetRandom();

float SafeAtan(float y, float x);
float VectorAngle(float y, float x);

} // namespace velmora
