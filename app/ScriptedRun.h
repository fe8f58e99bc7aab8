// What a run does besides playing: input from a file under a clock that
// moves only by the file's passes (--play), a recording of the run's input
// (--record), the state file (--state-json) and, after a played file, the
// last frame (--screenshot), all written when the run ends.
#pragma once

#include "app/InputScript.h"
#include "app/Launch.h"
#include "core/Services.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Where a run's data come from: a recording's header, checked on replay.
struct RunSource {
    std::string game; // the game folder's name
    std::string dataExtension;
    std::string scriptName;
    std::string scriptSha256;
};
RunSource DescribeRunSource(const LoadRequest& request);

// Why a recording cannot be replayed with this data set and script, or "".
std::string RecordingMismatch(const InputScript& script, const std::string& inputPath,
                              const RunSource& source);

// Feeds a script's frames to the play loop, one per pass: before the pass
// polls, FrameTics becomes the frame's length (what the pass moves the world
// by), the clock moves on by as much, and the key, button and mouse changes
// go into the device queues. Loops outside the play loop (fades, the death
// turn) see the clock move by the pass length at each poll; whatever they
// measure, the next pass moves by its frame's length.
//
// A frame without the focus makes the pass pause; each poll of the pause
// then takes the next frame (BeforePausePoll), the clock moving on by its
// length, until a key goes down with the focus back. Each poll of a wait
// for the player (a key, a typed name, an article's pages) takes one the
// same way.
class InputPlayer {
  public:
    InputPlayer(const InputScript& script, FakeClock& clock);
    void BeforePoll();
    void BeforePausePoll();
    // A wait's frame: the clock stands its length after the frame before
    // (as a pass's does), unless the loops between went further.
    void BeforeWaitPoll();
    // The focus of the frame taken last.
    bool Focused() const { return !held_.unfocused; }
    // The length of the pass that BeforePoll last began.
    int PassMs() const { return held_.ms; }
    // Every poll of any loop.
    void OnPump();
    bool Finished() const;

  private:
    InputFrame Next();
    void Apply(const InputFrame& frame);

    const InputScript& script_;
    FakeClock& clock_;
    std::size_t run_ = 0;
    std::int64_t usedInRun_ = 0;
    InputFrame held_;
    bool skipPump_ = false;
    std::int32_t lastFrameAt_ = 0;
};

// Records each pass of the play loop as a frame: the FrameTics it moved the
// world by, the keys and buttons the devices reported held after its poll,
// the mouse counts of that poll. The warp comes from the level of the first
// pass, unless the run began in the menus. The menus' polls are passes too.
// BeginPass runs before the pass polls, RecordPass after its CalcTics.
// A pause records its pass when it begins, marked unfocused when the focus
// went, and then each of its polls as a frame of the time since the last.
// A wait for the player inside a pass records the pass before its first
// poll, so that the file holds them in the order they are taken; each poll
// of a wait is a frame of the time since the poll before.
class InputRecorder {
  public:
    void BeginPass();
    void RecordPass();
    void PauseBegins(bool focusLost);
    void RecordPausePoll();
    void BeforeWaitPoll();
    void RecordWaitPoll();
    InputScript& Script() { return script_; }

  private:
    InputFrame HeldNow(int ms, bool unfocused) const;
    void Record(const InputFrame& frame);
    // Records the innermost open pass unless it is already.
    void RecordOpenPass(bool unfocused);

    // The passes begun and not yet ended, innermost last: a menu's box
    // polled inside a pass of the play loop is a pass of its own.
    struct OpenPass {
        int ms = 0;
        bool recorded = false;
    };
    InputScript script_;
    std::vector<OpenPass> open_;
    bool started_ = false;
    std::int32_t lastPoll_ = 0;
};

// Paces a replay at the recorded speed: after each pass, waits on a real
// clock until the replay's real start plus the lengths of its passes so far.
// Waiting for that moment rather than for each pass's length keeps a slow
// pass from putting off every later one.
class RealTimePacer {
  public:
    explicit RealTimePacer(Clock& clock) : clock_(clock) {}
    // The first call marks the start.
    void BeforePass();
    void AfterPass(int passMs);

  private:
    Clock& clock_;
    bool started_ = false;
    std::int32_t start_ = 0;
    std::int64_t playedMs_ = 0;
};

struct RunExtras {
    std::optional<InputScript> play;
    // Each played pass takes its length in real time.
    bool realTime = false;
    std::string recordPath;
    std::string stateJsonPath;
    std::string lastFramePath;
};

// Installs the extras into the game window's options (and, for a played
// file, the play clock and the shut-out of real input) for its lifetime.
class ScriptedRun {
  public:
    explicit ScriptedRun(RunExtras extras);
    ~ScriptedRun();
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;
    // The recording's header; call before the game starts.
    void SetSource(const RunSource& source);

  private:
    void SaveLastFrame();
    void RunEnded();

    RunExtras extras_;
    RunSource source_;
    FakeClock clock_{0, 0};
    std::unique_ptr<ScopedServices> services_;
    std::unique_ptr<InputPlayer> player_;
    std::unique_ptr<InputRecorder> recorder_;
    SystemClock realClock_;
    std::unique_ptr<RealTimePacer> pacer_;
    // A pass of the play loop or of a menu has begun.
    bool passesStarted_ = false;
    bool lastFrameSaved_ = false;
};

} // namespace velmora
