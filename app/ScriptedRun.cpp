/*
 * Runs a game from a file of input frames, records one, or both at once, by hanging callbacks on
 * the game window's options and the poll hooks. InputPlayer moves a fake clock and injects device
 * events before a poll; InputRecorder reads the resulting state back into frames; RealTimePacer
 * sleeps on the real clock after a pass. ScriptedRun owns all three and decides their order: the
 * player acts before the recorder looks, and the recorder notes a pass before the pacer waits. The
 * output files are written by RunEnded, so the object must outlive the game window's shut-down.
 */
#include "app/ScriptedRun.h"

#include "app/GameStateJson.h"
#include "app/Version.h"
#include "app/frmGame.h"
#include "app/frmGameSelect.h"
#include "core/FrameClock.h"
#include "core/modGlobal.h"
#include "platform/SdlServices.h"
#include "platform/modDirectX.h"
#include "platform/modKeyBoard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <sha2.h>

namespace velmora {

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The unsigned char parameters matter: toupper is undefined for negative char
               // values.
               return std::toupper(x) == std::toupper(y);
           });
}

// A file that cannot be read gives "", which RecordingMismatch shows as "(unreadable)".
std::string FileSha256(const std::string& path) {
    char hex[SHA256_DIGEST_STRING_LENGTH];
    return SHA256File(path.c_str(), hex) != nullptr ? std::string(hex) : std::string();
}

// The binary search needs codes in ascending order, as HeldNow produces them.
bool Contains(const std::vector<int>& codes, int code) {
    return std::binary_search(codes.begin(), codes.end(), code);
}

// A failed write is logged and printed but does not stop the run, so the remaining files still get
// their turn.
void ReportWriteFailure(const std::string& what, const std::string& path, int error) {
    const std::string text = "cannot write the " + what + " " + path + ": " + std::strerror(error);
    WriteDebugLog(text);
    std::cerr << "velmora: " << text << '\n';
}

} // namespace

RunSource DescribeRunSource(const LoadRequest& request) {
    RunSource source;
    source.game = FileNameFromPath(request.gameFolder, true);
    source.dataExtension = frmGameSelect::DataFileExtension(request.gameFolder);
    source.scriptName = FileNameFromPath(request.scriptPath, true);
    source.scriptSha256 = FileSha256(request.scriptPath);
    return source;
}

std::string RecordingMismatch(const InputScript& script, const std::string& inputPath,
                              const RunSource& source) {
    // An empty header field skips its check, so an input file without a hash plays with any
    // script. The script must match to the byte, while the extension may differ in case.
    if (!script.scriptSha256.empty() && script.scriptSha256 != source.scriptSha256)
        return inputPath + " was recorded with the script " + script.script + " of SHA-256 " +
               script.scriptSha256 + ", but the script in use, " + source.scriptName +
               ", has SHA-256 " +
               (source.scriptSha256.empty() ? "(unreadable)" : source.scriptSha256) +
               ". Replay it with the script it was recorded with.";
    if (!script.dataExtension.empty() && !EqualNoCase(script.dataExtension, source.dataExtension))
        return inputPath + " was recorded with the data files of extension " +
               script.dataExtension + ", but the game folder " + source.game + " holds " +
               (source.dataExtension.empty() ? "none" : source.dataExtension) +
               ". Replay it with the game it was recorded with.";
    return {};
}

InputPlayer::InputPlayer(const InputScript& script, FakeClock& clock)
    : script_(script), clock_(clock) {}

bool InputPlayer::Finished() const {
    return run_ >= script_.runs.size();
}

// Frames are stored as runs of equal ones. With counts 3 and 1, the first three calls return the
// first frame, the third moves on to the next run, and the fourth makes Finished true. Finished
// therefore holds while the last frame is still being played, which lets afterPass quit right
// after it.
InputFrame InputPlayer::Next() {
    InputFrame frame;
    frame.ms = 0;
    if (Finished()) {
        // A file without passes: this one pass, with nothing held, ends it.
        RequestQuit();
        // The focus stays as it was, so the end of the file does not look like a change of focus.
        frame.unfocused = held_.unfocused;
        return frame;
    }
    frame = script_.runs[run_].frame;
    if (++usedInRun_ == script_.runs[run_].count) {
        ++run_;
        usedInRun_ = 0;
    }
    return frame;
}

// Only differences from held_ are sent for keys and buttons: with 30 held and a frame of 30 and
// 31, just 31 goes down. That is why held_ is replaced last.
void InputPlayer::Apply(const InputFrame& frame) {
    // The caller has already moved the clock by the frame's length; without this, the poll that
    // follows would add passMs on top in OnPump.
    skipPump_ = true;
    for (const int code : held_.keys)
        if (!Contains(frame.keys, code))
            InjectKeyEvent(code, false);
    for (const int code : frame.keys)
        if (!Contains(held_.keys, code))
            InjectKeyEvent(code, true);
    // Bit b stands for button b: a value of 5 holds buttons 0 and 2.
    for (int b = 0; b < 3; ++b) {
        const bool down = (frame.buttons & (1 << b)) != 0;
        if (down != ((held_.buttons & (1 << b)) != 0))
            InjectMouseButton(b, down);
    }
    // Mouse counts belong to a single poll, so they are sent with each frame, not just on a
    // change.
    InjectMouseMotion(frame.mouseX, frame.mouseY);
    held_ = frame;
}

void InputPlayer::BeforePoll() {
    const InputFrame frame = Next();
    FrameClock().FrameTics = frame.ms;
    // The target is the last reading plus the frame's length, whatever other loops added since.
    // With a reading of 10000, the clock at 10004 and a frame of 14 ms, it advances 10, to 10014.
    clock_.Advance(FrameClock().CurrentReading + frame.ms - clock_.Now());
    Apply(frame);
    lastFrameAt_ = clock_.Now();
}

void InputPlayer::BeforePausePoll() {
    const InputFrame frame = Next();
    // A pause moves no world, so FrameTics is left alone and the clock simply goes on by the
    // frame's length.
    clock_.Advance(frame.ms);
    Apply(frame);
    lastFrameAt_ = clock_.Now();
}

void InputPlayer::BeforeWaitPoll() {
    const InputFrame frame = Next();
    // With the last frame at 10000 and a frame of 20 ms, a clock at 10005 advances 15. One already
    // at 10030 stays, since time must not run backwards here.
    clock_.Advance(std::max(0, lastFrameAt_ + frame.ms - clock_.Now()));
    Apply(frame);
    lastFrameAt_ = clock_.Now();
}

void InputPlayer::OnPump() {
    // The flag covers one poll only; further polls before the next frame come from other loops and
    // need the clock to move, or their timing would never end.
    if (skipPump_)
        skipPump_ = false;
    else
        clock_.Advance(script_.passMs);
}

void RealTimePacer::BeforePass() {
    if (!started_) {
        start_ = clock_.TickCount();
        started_ = true;
    }
}

// After three passes of 20 ms, 60 ms are due: at 50 ms elapsed it sleeps 10, at 70 it does not
// sleep and later passes make up the delay.
void RealTimePacer::AfterPass(int passMs) {
    playedMs_ += passMs;
    const std::int64_t elapsed = static_cast<std::int64_t>(clock_.TickCount()) - start_;
    if (elapsed < playedMs_)
        clock_.Sleep(static_cast<int>(playedMs_ - elapsed));
}

void InputRecorder::BeginPass() {
    // A pass begun inside another comes after it in the file.
    RecordOpenPass(false);
    // The length is taken now, but the keys only when the pass is recorded, after its poll has
    // updated them.
    open_.push_back({std::clamp<int>(FrameClock().FrameTics, 0, MaxPassMs), false});
    lastPoll_ = Services().clock->TickCount();
}

// The recorded mark keeps a pass that paused or waited from being written a second time by
// RecordPass.
void InputRecorder::RecordOpenPass(bool unfocused) {
    if (open_.empty() || open_.back().recorded)
        return;
    Record(HeldNow(open_.back().ms, unfocused));
    open_.back().recorded = true;
}

InputFrame InputRecorder::HeldNow(int ms, bool unfocused) const {
    const InputState& in = Input();
    InputFrame frame;
    frame.ms = ms;
    // Going upwards keeps the keys sorted for Contains. Keys for which InputKeyName has no name
    // are left out.
    for (int code = 1; code < 256; ++code)
        if (in.KeyHeld[static_cast<std::size_t>(code)] && !InputKeyName(code).empty())
            frame.keys.push_back(code);
    frame.mouseX = std::clamp(in.MouseCountsX, -32767, 32767);
    frame.mouseY = std::clamp(in.MouseCountsY, -32767, 32767);
    for (int b = 0; b < 3; ++b)
        if (in.MouseButtonHeld[static_cast<std::size_t>(b)])
            frame.buttons |= 1 << b;
    frame.unfocused = unfocused;
    return frame;
}

// The first frame alone decides the warp. The file counts from one and the game from zero, so
// episode 0, map 2 is written as 1 and 3.
void InputRecorder::Record(const InputFrame& frame) {
    if (!started_) {
        // A run that begins in the title and the menus replays through them:
        // no warp.
        if (InGame()) {
            const Player& player = GameWorld().player;
            script_.warpEpisode = player.CurrentEpisode + 1;
            script_.warpMap = player.CurrentMap + 1;
            script_.skill = player.Difficulty + 1;
        }
        started_ = true;
    }
    script_.Add(frame);
}

void InputRecorder::RecordPass() {
    // A pass that paused or waited was recorded when that began.
    RecordOpenPass(false);
    // The pass is closed even if it was recorded earlier, which makes the enclosing pass the
    // innermost again.
    if (!open_.empty())
        open_.pop_back();
    lastPoll_ = Services().clock->TickCount();
}

// Storing the lost focus makes the replay pause at the same pass. Restarting lastPoll_ measures
// the first pause frame from here.
void InputRecorder::PauseBegins(bool focusLost) {
    RecordOpenPass(focusLost);
    lastPoll_ = Services().clock->TickCount();
}

// lastPoll_ is deliberately left alone: the first wait frame then spans the time since the pass
// began, which is how InputPlayer::BeforeWaitPoll counts it.
void InputRecorder::BeforeWaitPoll() {
    RecordOpenPass(false);
}

void InputRecorder::RecordWaitPoll() {
    const std::int32_t now = Services().clock->TickCount();
    // A poll at 1016 after one at 1000 gives 16 ms; longer gaps are cut to MaxPassMs.
    const int ms = std::clamp<std::int32_t>(now - lastPoll_, 0, MaxPassMs);
    lastPoll_ = now;
    Record(HeldNow(ms, false));
}

void InputRecorder::RecordPausePoll() {
    const std::int32_t now = Services().clock->TickCount();
    const int ms = std::clamp<std::int32_t>(now - lastPoll_, 0, MaxPassMs);
    lastPoll_ = now;
    // The focus is noted at each poll, since a replayed pause can end only once it is back.
    Record(HeldNow(ms, !GameWindowFocused()));
}

ScriptedRun::ScriptedRun(RunExtras extras) : extras_(std::move(extras)) {
    GameOptions& options = GameWindowOptions();
    const bool recordsOrPlays = extras_.play.has_value() || !extras_.recordPath.empty();
    if (recordsOrPlays) {
        // The pseudo-random sequence, the clock and the input are all that
        // may change a run.
        options.defaultControls = true;
        // Recording and replay both start from this same state; otherwise equal input would lead
        // to different games.
        ResetRandom();
        FrameClock() = FrameClockState{};
    }
    if (extras_.play) {
        // The clock is set before services_ and player_ take hold of it, and as a member declared
        // ahead of them it outlives both.
        clock_ = FakeClock(10000, 0);
        services_ = std::make_unique<ScopedServices>(PlatformServices{&clock_, nullptr, nullptr});
        player_ = std::make_unique<InputPlayer>(*extras_.play, clock_);
        options.scriptedInput = true;
        // Nobody sees a headless replay's frames unless the last is asked for.
        options.skipDrawing = IsHeadless() && extras_.lastFramePath.empty();
        SetPollHook([this] { player_->OnPump(); });
        // From here on only injected events count, so a touched key cannot alter the replay.
        SetRealInputIgnored(true);
        if (extras_.realTime)
            pacer_ = std::make_unique<RealTimePacer>(realClock_);
    }
    if (!extras_.recordPath.empty())
        recorder_ = std::make_unique<InputRecorder>();
    if (player_) {
        options.scriptedFocus = [this] { return player_->Focused(); };
        options.beforePausePoll = [this] { player_->BeforePausePoll(); };
    }
    if (recorder_)
        options.pauseBegins = [this](bool focusLost) { recorder_->PauseBegins(focusLost); };
    if (recorder_ || pacer_)
        options.afterPausePoll = [this] {
            if (recorder_)
                recorder_->RecordPausePoll();
            if (pacer_)
                pacer_->AfterPass(player_->PassMs());
        };
    if (recorder_ || player_) {
        SetWaitPollHooks(
            [this] {
                if (recorder_)
                    recorder_->BeforeWaitPoll();
                if (!player_)
                    return true;
                // Checked before a frame is taken. Returning false ends the wait; a recorder
                // without a player returns true above and waits on real input.
                if (player_->Finished()) {
                    // The file ends inside a wait: so does the run, and its
                    // last frame is the wait's screen.
                    SaveLastFrame();
                    RequestQuit();
                    return false;
                }
                player_->BeforeWaitPoll();
                return true;
            },
            [this] {
                if (recorder_)
                    recorder_->RecordWaitPoll();
                if (pacer_)
                    pacer_->AfterPass(player_->PassMs());
            });
        options.beforePassPoll = [this] {
            passesStarted_ = true;
            if (pacer_)
                pacer_->BeforePass();
            // The player goes first because it sets FrameTics, which BeginPass reads as the length
            // of the pass.
            if (player_)
                player_->BeforePoll();
            if (recorder_)
                recorder_->BeginPass();
        };
        options.afterPass = [this] {
            if (recorder_)
                recorder_->RecordPass();
            if (pacer_)
                pacer_->AfterPass(player_->PassMs());
            // The last frame has now been played in full, so the run can stop without an extra
            // empty pass.
            if (player_ && player_->Finished())
                RequestQuit();
        };
    }
    options.runEnded = [this] { RunEnded(); };
}

// The callbacks hold this object's address, so each one is cleared before the members they use are
// destroyed.
ScriptedRun::~ScriptedRun() {
    GameOptions& options = GameWindowOptions();
    options.beforePassPoll = {};
    options.afterPass = {};
    options.runEnded = {};
    options.scriptedFocus = {};
    options.pauseBegins = {};
    options.beforePausePoll = {};
    options.afterPausePoll = {};
    options.scriptedInput = false;
    options.defaultControls = false;
    SetWaitPollHooks({}, {});
    options.skipDrawing = false;
    if (player_) {
        SetPollHook({});
        SetRealInputIgnored(false);
    }
    services_.reset();
}

void ScriptedRun::SetSource(const RunSource& source) {
    source_ = source;
}

void ScriptedRun::SaveLastFrame() {
    if (extras_.lastFramePath.empty() || lastFrameSaved_)
        return;
    // Set before the write, so a failure is not tried again and RunEnded cannot replace the screen
    // saved at the end of a wait.
    lastFrameSaved_ = true;
    // Only success or failure comes back, so a general input/output error stands for the cause.
    if (!SaveBackBufferPng(extras_.lastFramePath))
        ReportWriteFailure("last frame", extras_.lastFramePath, EIO);
}

// passesStarted_ covers a run that got no further than the menus, whose passes are recorded as
// well.
void ScriptedRun::RunEnded() {
    // A run stopped before it played (a fatal error while loading) has no
    // state or input worth a file.
    if (PlayPasses() == 0 && !passesStarted_)
        return;
    SaveLastFrame();
    if (recorder_) {
        InputScript& script = recorder_->Script();
        script.game = source_.game;
        script.dataExtension = source_.dataExtension;
        script.script = source_.scriptName;
        script.scriptSha256 = source_.scriptSha256;
        script.version = VersionText();
        // The header can be filled in this late because the text is built only now, after the last
        // frame was added.
        const int error = WriteFileAtomically(extras_.recordPath, InputScriptText(script));
        if (error != 0)
            ReportWriteFailure("recording", extras_.recordPath, error);
    }
    if (!extras_.stateJsonPath.empty()) {
        const int error = WriteFileAtomically(extras_.stateJsonPath, GameStateText());
        if (error != 0)
            ReportWriteFailure("state file", extras_.stateJsonPath, error);
    }
}

} // namespace velmora
