/*
 * Supplies the default clock, message box and folder opener, and one shared set of pointers to
 * them, which ScopedServices replaces in part and later puts back.
 */
#include "platform/api/Services.h"

#include <chrono>
#include <iostream>
#include <thread>

namespace velmora {

// Milliseconds since the first call, which sets start and so returns about 0. Past 2147483647
// (some 24.8 days) the value turns negative.
std::int32_t SystemClock::TickCount() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start).count();
    // Wraps like a 32-bit tick counter; callers take differences.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed));
}

void SystemClock::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void StderrMessageBox::ShowMessage(const std::string& title, const std::string& text,
                                   MessageIcon) {
    std::cerr << title << ": " << text << '\n';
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

// saved_ is taken before any pointer changes. A null in replacement keeps the service now in use.
// Nested scopes must end in reverse order, since the destructor restores the whole set.
ScopedServices::ScopedServices(const PlatformServices& replacement) : saved_(Services()) {
    PlatformServices& s = Services();
    if (replacement.clock != nullptr)
        s.clock = replacement.clock;
    if (replacement.messages != nullptr)
        s.messages = replacement.messages;
    if (replacement.folders != nullptr)
        s.folders = replacement.folders;
}

ScopedServices::~ScopedServices() { Services() = saved_; }

} // namespace velmora
