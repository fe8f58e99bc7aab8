// Platform services: the narrow interface through which the engine reaches
// the clock, sleeping, message boxes and the desktop's file browser.
// The SDL implementation lives in platform/; tests install fakes.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

enum class MessageIcon { Error, Warning, Information };

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from a fixed start, monotonic.
    virtual std::int32_t TickCount() = 0;
    virtual void Sleep(int milliseconds) = 0;
    // True when the readings follow the wall clock. Waits that only pace
    // the program for the eye (the frame-rate cap) happen only then, so a
    // fake or fixed clock never runs slower or differently for them.
    virtual bool RealTime() const { return false; }
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) = 0;
};

class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // Opens the folder in the desktop's file browser; failures are silent.
    virtual void OpenFolder(const std::string& path) = 0;
};

// The monotonic system clock; the default.
class SystemClock final : public Clock {
public:
    std::int32_t TickCount() override;
    void Sleep(int milliseconds) override;
    bool RealTime() const override { return true; }
};

// A clock that moves only when told to: Sleep advances it, and tests may add
// a fixed step on every reading.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::int32_t start = 0, std::int32_t stepPerReading = 0)
        : now_(start), step_(stepPerReading) {}
    std::int32_t TickCount() override {
        const std::int32_t t = now_;
        now_ += step_;
        return t;
    }
    void Sleep(int milliseconds) override { now_ += milliseconds; }
    void Advance(std::int32_t milliseconds) { now_ += milliseconds; }
    void SetStep(std::int32_t stepPerReading) { step_ = stepPerReading; }
    std::int32_t Now() const { return now_; }

private:
    std::int32_t now_;
    std::int32_t step_;
};

// A message's text as a terminal shows it: each CR LF becomes LF. Messages
// keep CR LF for the boxes and the debug log.
std::string TerminalText(const std::string& text);

// Writes boxes to standard error (with TerminalText): the headless default.
class StderrMessageBox final : public MessageBoxService {
public:
    void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override;
};

// Records boxes instead of showing them (tests).
class RecordingMessageBox final : public MessageBoxService {
public:
    void ShowMessage(const std::string& title, const std::string& text, MessageIcon icon) override {
        lastTitle = title;
        lastText = text;
        ++count;
    }
    std::string lastTitle;
    std::string lastText;
    int count = 0;
};

class NullFolderOpener final : public FolderOpener {
public:
    void OpenFolder(const std::string& path) override { lastPath = path; }
    std::string lastPath;
};

struct PlatformServices {
    Clock* clock = nullptr;
    MessageBoxService* messages = nullptr;
    FolderOpener* folders = nullptr;
};

// The services in use. Starts with the system clock, standard-error boxes and
// no folder opening; the program installs the SDL ones, tests install fakes.
PlatformServices& Services();
// Installs services for a scope and puts the previous ones back at its end.
class ScopedServices {
public:
    explicit ScopedServices(const PlatformServices& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    PlatformServices saved_;
};

} // namespace velmora
