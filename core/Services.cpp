/*
 * Implements the default services and keeps one table of plain pointers, which callers reach
 * through Services(). The table owns nothing, so a replacement object must outlive its use there.
 */
#include "core/Services.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <thread>

namespace velmora {

std::int32_t SystemClock::TickCount() {
    // Milliseconds since the system started, like the tick count the log
    // format names; wraps like a 32-bit counter, callers take differences.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Readings turn negative after 2^31 ms, about 24.8 days.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void SystemClock::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string TerminalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only a CR directly before an LF is dropped; a lone CR stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

void StderrMessageBox::ShowMessage(const std::string& title, const std::string& text,
                                   MessageIcon) {
    std::cerr << TerminalText(title + ": " + text) << '\n';
}

namespace {
SystemClock systemClock;
StderrMessageBox stderrBox;
NullFolderOpener nullFolders;
} // namespace

PlatformServices& Services() {
    static PlatformServices services{&systemClock, &stderrBox, &nullFolders};
    return services;
}

// The whole table is saved before any entry changes. A null entry in the replacement keeps the
// service in use.
ScopedServices::ScopedServices(const PlatformServices& replacement) : saved_(Services()) {
    PlatformServices& s = Services();
    if (replacement.clock != nullptr)
        s.clock = replacement.clock;
    if (replacement.messages != nullptr)
        s.messages = replacement.messages;
    if (replacement.folders != nullptr)
        s.folders = replacement.folders;
}

// Restores all three entries, so nested scopes must end in reverse order.
ScopedServices::~ScopedServices() { Services() = saved_; }

} // namespace velmora
