// The window's own controls that hold the game: P or Esc pause, F1 and the
// game's first start show the controls card, a pad's Start held for a
// second pauses; and the control that ends a hold does not reach the game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/backend.h"
#include "platform/internal/sdl_input.h"
#include "platform/platform.h"
#include "support/scratch_dir.h"
#include "virtual_pad.h"

namespace {

constexpr int kKeySpace = 57, kKeyW = 17;

SDL_Event Key(SDL_Scancode scancode, bool down, uint16_t mod = KMOD_NONE) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

bool GameKeyDown(int key) {
    uint8_t keys[256] = {};
    InputReadKeys(keys);
    return keys[key] != 0;
}

class HeldGame : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);  // no keys.conf
        InputStart();
    }
    void TearDown() override {
        DetachVirtualPad(pad);
        PumpPadEvents();
        InputStop();
        unsetenv("XDG_CONFIG_HOME");
    }
    // Hands the waiting SDL events to the input, dated nowMs, then ticks.
    void Pump(int64_t nowMs) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            InputHandleEvent(event, nowMs);
        InputTick(nowMs);
    }
    void Send(const SDL_Event& event) { InputHandleEvent(event, 0); }
    ScratchDir dir;
    SDL_Joystick* pad = nullptr;
};

TEST_F(HeldGame, KeysPauseAndShowTheCard) {
    struct Step {
        SDL_Scancode key;
        uint16_t mod;
        Overlay after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"P pauses and P goes on",
         {{SDL_SCANCODE_P, 0, Overlay::kPause}, {SDL_SCANCODE_P, 0, Overlay::kNone}}},
        {"Esc pauses too, and either key goes on",
         {{SDL_SCANCODE_ESCAPE, 0, Overlay::kPause},
          {SDL_SCANCODE_SPACE, 0, Overlay::kPause},
          {SDL_SCANCODE_P, 0, Overlay::kNone}}},
        {"the game's keys do not pause",
         {{SDL_SCANCODE_A, 0, Overlay::kNone}, {SDL_SCANCODE_SPACE, 0, Overlay::kNone}}},
        {"F1 shows the card and any key puts it away",
         {{SDL_SCANCODE_F1, 0, Overlay::kControlsCard}, {SDL_SCANCODE_J, 0, Overlay::kNone}}},
        {"a lone modifier and Alt+Enter leave the card up",
         {{SDL_SCANCODE_F1, 0, Overlay::kControlsCard},
          {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Overlay::kControlsCard},
          {SDL_SCANCODE_RETURN, KMOD_LALT, Overlay::kControlsCard},
          {SDL_SCANCODE_F1, 0, Overlay::kNone}}},
        {"P while the card shows only puts the card away",
         {{SDL_SCANCODE_F1, 0, Overlay::kControlsCard}, {SDL_SCANCODE_P, 0, Overlay::kNone}}},
        {"the card over a pause goes back to the pause",
         {{SDL_SCANCODE_P, 0, Overlay::kPause},
          {SDL_SCANCODE_F1, 0, Overlay::kControlsCard},
          {SDL_SCANCODE_SPACE, 0, Overlay::kPause},
          {SDL_SCANCODE_P, 0, Overlay::kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputStop();
        InputStart();
        for (const Step& step : c.steps) {
            Send(Key(step.key, true, step.mod));
            Send(Key(step.key, false, step.mod));
            EXPECT_EQ(InputOverlay(), step.after) << SDL_GetScancodeName(step.key);
            EXPECT_EQ(InputHolding(), step.after != Overlay::kNone);
        }
    }
    // A key held down repeats, and a repeat toggles nothing.
    InputStop();
    InputStart();
    SDL_Event repeat = Key(SDL_SCANCODE_P, true);
    Send(repeat);
    repeat.key.repeat = 1;
    Send(repeat);
    EXPECT_EQ(InputOverlay(), Overlay::kPause);
}

TEST_F(HeldGame, TheGameAsksForTheCardOnce) {
    ShowControlsCard();
    InputTick(0);
    EXPECT_EQ(InputOverlay(), Overlay::kControlsCard);
    Send(Key(SDL_SCANCODE_SPACE, true));
    InputTick(0);
    EXPECT_EQ(InputOverlay(), Overlay::kNone);
}

TEST_F(HeldGame, StartHeldForASecondPausesAndStartGoesOnWithoutASpace) {
    pad = AttachVirtualPad("pad");
    if (pad == nullptr)
        GTEST_SKIP() << "SDL has no virtual joysticks here: " << SDL_GetError();
    Pump(0);
    auto start = [&](bool down, int64_t nowMs) {
        SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, down ? 1 : 0);
        Pump(nowMs);
    };
    start(true, 1000);
    EXPECT_TRUE(GameKeyDown(kKeySpace));  // Start is SPACE from the first moment
    Pump(1999);
    EXPECT_FALSE(InputHolding());
    Pump(2000);
    EXPECT_EQ(InputOverlay(), Overlay::kPause);
    EXPECT_FALSE(GameKeyDown(kKeySpace));  // kept from the game until let go
    Pump(9000);
    EXPECT_EQ(InputOverlay(), Overlay::kPause);  // holding longer changes nothing
    start(false, 9100);
    EXPECT_EQ(InputOverlay(), Overlay::kPause);

    start(true, 9200);  // a short press goes on
    EXPECT_FALSE(InputHolding());
    EXPECT_FALSE(GameKeyDown(kKeySpace));
    Pump(20000);  // still the press that ended the pause: no new pause
    EXPECT_FALSE(InputHolding());
    start(false, 20100);
    start(true, 20200);
    EXPECT_TRUE(GameKeyDown(kKeySpace));  // a fresh press is SPACE again

    // A pad button puts the card away and stays from the game until let go.
    start(false, 20300);
    ShowControlsCard();
    Pump(20400);
    ASSERT_EQ(InputOverlay(), Overlay::kControlsCard);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    Pump(20500);
    EXPECT_EQ(InputOverlay(), Overlay::kNone);
    EXPECT_FALSE(GameKeyDown(kKeyW));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    Pump(20600);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    Pump(20700);
    EXPECT_TRUE(GameKeyDown(kKeyW));
}

// The SDL window itself: a pause holds the pump, through a lost and regained
// focus, until the second P.
TEST_F(HeldGame, APauseHoldsThePumpThroughAFocusChange) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);  // no system GL libraries
    ::testing::internal::CaptureStderr();
    const int started = kSdlBackend.start("Morvisk");
    const std::string message = ::testing::internal::GetCapturedStderr();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    if (started != 0)
        GTEST_SKIP() << "SDL has no offscreen driver here: " << message;

    auto push = [](const SDL_Event& event) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    };
    auto window = [](Uint8 what) {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    };
    push(Key(SDL_SCANCODE_P, true));
    std::atomic<bool> secondP{false};
    std::thread player([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        push(window(SDL_WINDOWEVENT_FOCUS_LOST));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        secondP = true;
        push(Key(SDL_SCANCODE_P, true));
    });
    EXPECT_EQ(kSdlBackend.pump(), 0);
    EXPECT_TRUE(secondP) << "the pump went on before the second P";
    player.join();
    EXPECT_FALSE(InputHolding());
    kSdlBackend.stop();
    InputStart();  // for TearDown's stop
}

}  // namespace
