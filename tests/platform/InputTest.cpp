/*
 * Drives the keyboard and mouse layer with made-up events and checks the state each poll leaves
 * behind. A test queues events with the Push or Inject calls, runs PollInput, then reads the
 * shared Input() state; nothing queued shows there before a poll. The fixture starts a 320x200
 * device and resets bindings, sensitivity and keys, because that state is global. The waiting
 * calls poll by themselves, so their tests feed events from hooks that run inside the wait. Name
 * and character lookups are checked from tables.
 */
#include "core/Services.h"
#include "platform/modKeyBoard.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestSupport.h"

namespace velmora {
namespace {

class InputTest : public ::testing::Test {
protected:
    // The expected numbers below rest on these settings: default bindings, mouse on, sensitivity
    // 4. Pending movement is taken and one poll run so that each test begins from a settled state.
    InputTest() : device_(320, 200) {
        SetDefaultBindings();
        SetMouseEnabled(true);
        SetMouseSensitivity(4);
        ClearKeys();
        float x = 0;
        float y = 0;
        TakeMouseMove(x, y);
        PollInput();
    }
    test::ScopedDevice device_;
};

// KeyDown lasts as long as the key is held, while LastKey belongs to one poll and falls back to 0
// in the next, even with the key still down.
TEST_F(InputTest, LastKeyOnlyInThePollTheKeyWentDown) {
    PushKeyEvent(200, true);
    PollInput();
    EXPECT_TRUE(Input().KeyDown[200]);
    EXPECT_EQ(Input().LastKey, 200);
    EXPECT_TRUE(KeyPressedOnce(200));
    PollInput(); // held
    EXPECT_TRUE(Input().KeyDown[200]);
    EXPECT_EQ(Input().LastKey, 0);
    EXPECT_FALSE(KeyPressedOnce(200));
    PushKeyEvent(200, false);
    PollInput();
    EXPECT_FALSE(Input().KeyDown[200]);
}

TEST_F(InputTest, FirstNamedKeyOfAPollWinsAndUnnamedKeysAreOnlyTracked) {
    PushKeyEvent(69, true); // no name
    PushKeyEvent(30, true);
    PushKeyEvent(31, true);
    PollInput();
    EXPECT_TRUE(Input().KeyDown[69]);
    EXPECT_EQ(Input().LastKey, 30);
    EXPECT_TRUE(Input().KeyDown[31]);
}

// Six keys down and up make 12 events. The first poll takes ten, keys 16 to 20, and LastKey keeps
// the first of them.
TEST_F(InputTest, TenEventsPerPollTheRestWait) {
    const int codes[] = {16, 17, 18, 19, 20, 21};
    for (const int c : codes) {
        PushKeyEvent(c, true);
        PushKeyEvent(c, false);
    }
    PollInput();
    // Events 11 and 12 (key 21 down and up) are left for the next poll.
    EXPECT_FALSE(Input().KeyDown[21]);
    EXPECT_EQ(Input().LastKey, 16);
    PushKeyEvent(30, true);
    PollInput();
    // This poll sees 21 down, 21 up and 30 down. A tap that begins and ends within one poll still
    // becomes LastKey, though KeyDown[21] is already false again.
    EXPECT_EQ(Input().LastKey, 21);
    EXPECT_FALSE(Input().KeyDown[21]);
    EXPECT_TRUE(Input().KeyDown[30]);
}

TEST_F(InputTest, ButtonActionsFollowKeysAndMouseButtons) {
    // Fire: space and mouse0; Use: lctrl and mouse1.
    PushKeyEvent(57, true);
    PollInput();
    // ButtonDown holds button actions only and counts from actRun, so an action's number must have
    // actRun subtracted before it is used as an index.
    EXPECT_TRUE(Input().ButtonDown[actFire - actRun]);
    PushKeyEvent(57, false);
    PushMouseButton(1, true);
    PollInput();
    EXPECT_FALSE(Input().ButtonDown[actFire - actRun]);
    EXPECT_TRUE(Input().ButtonDown[actUse - actRun]);
    // LastMouseButton uses the codes that MouseName takes, where button 1 is 13, whereas
    // MouseButtonDown is indexed by the plain button number. 0 means no button went down in this
    // poll.
    EXPECT_EQ(Input().LastMouseButton, 13);
    EXPECT_TRUE(Input().MouseButtonDown[1]);
    // A key and a button of one action in one poll: the key's state wins.
    PushMouseButton(1, false);
    PushKeyEvent(29, true);
    PollInput();
    EXPECT_TRUE(Input().ButtonDown[actUse - actRun]);
    EXPECT_EQ(Input().LastMouseButton, 0);
    // Movement actions are not button actions.
    PushKeyEvent(200, true);
    PollInput();
    // Slot 0 is actRun's; the up arrow (200) must not spill into it.
    EXPECT_FALSE(Input().ButtonDown[0]);
}

TEST_F(InputTest, MouseMovementScalesWithSensitivity) {
    struct Case {
        int sensitivity;
        float x, y;
    };
    // Across, the result is counts x 10 / (13 - sensitivity), and down it is twice that. With 13
    // counts, sensitivity 0 gives 130 / 13 = 10, 9 gives 130 / 4 = 32.5 and 4 gives 130 / 9.
    const Case cases[] = {{0, 10.0f, 20.0f}, {9, 32.5f, 65.0f}, {4, 130.0f / 9, 260.0f / 9}};
    for (const Case& c : cases) {
        SetMouseSensitivity(c.sensitivity);
        PushMouseMotion(13, 13);
        PollInput();
        float x = 0;
        float y = 0;
        TakeMouseMove(x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.sensitivity;
        EXPECT_FLOAT_EQ(y, c.y) << c.sensitivity;
    }
    // With the mouse disabled, both its movement and its buttons are dropped.
    SetMouseEnabled(false);
    PushMouseMotion(13, 13);
    PushMouseButton(0, true);
    PollInput();
    EXPECT_EQ(Input().MouseMoveX, 0.0f);
    EXPECT_EQ(Input().LastMouseButton, 0);
}

// What a recording reads and a replay feeds.
TEST_F(InputTest, ScriptedEventsAloneCountWhileRealInputIsIgnored) {
    // The flag is dropped again only after the poll, since events of both kinds are queued and
    // then read while it is set.
    SetRealInputIgnored(true);
    PushKeyEvent(200, true); // the real keyboard
    PushMouseMotion(50, 0);
    PushMouseButton(0, true);
    InjectKeyEvent(45, true); // the file
    InjectMouseButton(1, true);
    InjectMouseMotion(4, -2);
    InjectMouseMotion(9, 0);
    PollInput();
    SetRealInputIgnored(false);
    EXPECT_FALSE(Input().KeyDown[200]);
    EXPECT_FALSE(Input().MouseButtonDown[0]);
    EXPECT_TRUE(Input().KeyDown[45]);
    EXPECT_TRUE(Input().ButtonDown[actRun - actRun]);
    EXPECT_TRUE(Input().ButtonDown[actUse - actRun]); // mouse 1 uses
    // One poll's counts, summed before scaling.
    EXPECT_EQ(Input().MouseCountsX, 13);
    EXPECT_EQ(Input().MouseCountsY, -2);
    float x = 0;
    float y = 0;
    TakeMouseMove(x, y);
    EXPECT_EQ(x, 13.0f * 10.0f / 9.0f);
    EXPECT_EQ(y, -2.0f * 20.0f / 9.0f);
    // The keys as the devices reported them outlast ClearKeys.
    ClearKeys();
    // ClearKeys empties KeyDown but not KeyHeld, which changes only with a real or injected
    // release. The movement counts cover a single poll, so a poll without motion reads 0.
    PollInput();
    EXPECT_FALSE(Input().KeyDown[45]);
    EXPECT_TRUE(Input().KeyHeld[45]);
    EXPECT_TRUE(Input().MouseButtonHeld[1]);
    EXPECT_EQ(Input().MouseCountsX, 0);
    InjectKeyEvent(45, false);
    InjectMouseButton(1, false);
    PollInput();
    EXPECT_FALSE(Input().KeyHeld[45]);
    EXPECT_FALSE(Input().MouseButtonHeld[1]);
}

// Every poll of a wait runs the wait hooks around it (a played file's frame
// before, a recording after): a key that went down in the first poll does
// not end the wait, one in a later poll does, and the end of the input ends
// it at once.
TEST_F(InputTest, WaitsPollThroughTheWaitHooks) {
    int before = 0;
    int after = 0;
    int endAt = 0; // the poll whose hook says the input has ended; 0: none
    SetWaitPollHooks(
        [&] {
            ++before;
            if (before == endAt)
                return false;
            // Key 30 goes down in polls 1 and 4. The first press is ignored as the wait's opening
            // poll, code 0 in polls 2 and 3 ends nothing, and the fourth poll ends the wait.
            InjectKeyEvent(before == 1 || before == 4 ? 30 : 0, true);
            InjectKeyEvent(30, false);
            return true;
        },
        [&after] { ++after; });
    int redraws = 0;
    WaitForKeyWith([&redraws] { ++redraws; });
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
    EXPECT_EQ(redraws, 2); // after the second and third polls
    before = 0;
    after = 0;
    endAt = 3;
    // The third hook reports the end of input, so PollWait returns false without running the hook
    // after it: three calls before, two after.
    EXPECT_FALSE(PollWait() && PollWait() && PollWait());
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 2);
    before = 0;
    endAt = 1;
    WaitTics(1000);
    EXPECT_EQ(before, 1); // the end of the input ends it too
    // The hooks refer to this test's local variables and must be removed before those go out of
    // scope.
    SetWaitPollHooks({}, {});
}

TEST_F(InputTest, KeyToCharWithAndWithoutShift) {
    struct Case {
        int code;
        char plain, shifted;
    };
    // Keys that type nothing give 0, with or without shift, and the keypad digits (79, 82, 76)
    // ignore shift.
    const Case cases[] = {{2, '1', '!'},  {11, '0', ')'},  {12, '-', '_'}, {16, 'q', 'Q'},
                          {38, 'l', 'L'}, {50, 'm', 'M'},  {40, '\'', '"'}, {43, '\\', '|'},
                          {53, '/', '?'}, {57, ' ', ' '},  {79, '1', '1'},  {82, '0', '0'},
                          {76, '5', '5'}, {28, 0, 0},      {59, 0, 0},      {200, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyToChar(c.code), c.plain) << c.code;
    // Shift is read from the polled state, so the press counts only after PollInput.
    PushKeyEvent(54, true); // right shift
    PollInput();
    for (const Case& c : cases)
        EXPECT_EQ(KeyToChar(c.code), c.shifted) << c.code;
}

TEST(InputDevices, AFreshStartHasNoKeyDown) {
    {
        const test::ScopedDevice device(320, 200);
        SetDefaultBindings();
        PushKeyEvent(57, true);
        PushMouseButton(0, true);
        PollInput();
        ASSERT_TRUE(Input().KeyDown[57]);
        ASSERT_TRUE(Input().ButtonDown[actFire - actRun]);
    }
    // The first device went away at the closing brace with key 57 and button 0 still down. The new
    // one must not inherit them, yet fire is still bound to 57.
    const test::ScopedDevice device(320, 200);
    EXPECT_FALSE(Input().KeyDown[57]);
    EXPECT_FALSE(Input().MouseButtonDown[0]);
    EXPECT_FALSE(Input().ButtonDown[actFire - actRun]);
    EXPECT_EQ(Input().KeyBindings[actFire], 57);
}

TEST(KeyNames, NamesAndLookups) {
    EXPECT_EQ(KeyName(1), "esc");
    EXPECT_EQ(KeyName(10), "9");
    EXPECT_EQ(KeyName(68), "f10");
    EXPECT_EQ(KeyName(88), "f12");
    EXPECT_EQ(KeyName(211), "del");
    EXPECT_EQ(KeyName(84), "");
    EXPECT_EQ(MouseName(13), "mouse1");
    EXPECT_EQ(MouseName(15), "");
    // Lookup ignores case, and the second argument comes back for an empty or unknown name.
    EXPECT_EQ(KeyNameToCode("UP", 5), 200);
    EXPECT_EQ(KeyNameToCode("LCtrl", 5), 29);
    EXPECT_EQ(KeyNameToCode("", 5), 5);
    EXPECT_EQ(KeyNameToCode("hyper", 5), 5);
    EXPECT_EQ(ActionNames()[11], "Strafe Left");
    EXPECT_EQ(MouseActionNames()[6], "Potion");
    for (int code = 1; code < 256; ++code)
        if (!KeyName(code).empty()) {
            // The round trip also proves that no two codes share a name, as the lookup could
            // return only one of them.
            EXPECT_EQ(KeyNameToCode(KeyName(code), -1), code);
            EXPECT_EQ(ScanCodeFromSdl(SdlFromScanCode(code)), code) << code;
        }
}

TEST_F(InputTest, WaitTicsEndsOnTimeOrOnAKey) {
    // Declared before the services that point to it, so it is destroyed after them.
    FakeClock clock(1000, 5);
    const ScopedServices services({&clock, nullptr, nullptr});
    WaitTics(7); // 100 ms
    EXPECT_GE(clock.Now(), 1100);
    EXPECT_LE(clock.Now(), 1115);
    const std::int32_t before = clock.Now();
    PushKeyEvent(30, true);
    // 70 tics would be 1000 ms; the queued key must cut that to under 20.
    WaitTics(70);
    EXPECT_LT(clock.Now() - before, 20);
}

TEST_F(InputTest, WaitForKeyIgnoresHeldAndUnnamedKeys) {
    int passes = 0;
    // The hook runs before the poll reads its events: the key pushed in pass 4 ends the wait in
    // pass 4. The unnamed key 69 from pass 2 does not, so passes 2 and 3 each end in a redraw.
    SetPollHook([&passes] {
        ++passes;
        if (passes == 2)
            PushKeyEvent(69, true);
        if (passes == 4)
            PushKeyEvent(28, true);
    });
    int redraws = 0;
    WaitForKeyWith([&redraws] { ++redraws; });
    SetPollHook({});
    EXPECT_EQ(Input().LastKey, 28);
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(redraws, 2);
}

TEST_F(InputTest, WaitForKeyEndsWhenTheProgramIsAskedToEnd) {
    int passes = 0;
    SetPollHook([&passes] {
        ++passes;
        if (passes == 2)
            PushQuitEvent();
        if (passes == 50)
            PushKeyEvent(28, true); // ends the wait if the request is ignored
    });
    WaitForKeyWith({});
    SetPollHook({});
    EXPECT_TRUE(QuitSignalled());
    // No key was seen, so it was the quit request that ended the wait, not the fallback key of
    // pass 50.
    EXPECT_EQ(Input().LastKey, 0);
    EXPECT_LT(passes, 50);
}

} // namespace
} // namespace velmora
