// Two game pads drive the whole game, through the keys they give: SDL's
// virtual joysticks stand in for the hardware, the game runs headless in
// this process, and a trace of every frame shows what the pads did.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <vector>

#include "game_fixture.h"
#include "platform/headless.h"
#include "../platform/virtual_pad.h"
#include "platform/internal/sdl_pads.h"
#include "shell/keys.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"
#include "stage/character.h"
#include "stage/stage.h"

namespace {

void Pump() { PumpPadEvents(); }

std::vector<int> KeysDown() {
    uint8_t keys[256] = {};
    PadsReadKeys(keys);
    std::vector<int> down;
    for (int k = 0; k < 256; ++k) {
        if (keys[k])
            down.push_back(k);
    }
    return down;
}

// One frame of the game as the trace keeps it.
struct TraceRow {
    int64_t pass;
    int32_t scene;
    float p1x, p2x;
};

// Which pad button is down from which pass on (held until the next change).
struct PadScript {
    std::map<int64_t, std::vector<std::pair<int, int>>> presses;  // pass -> (pad, button)
    std::map<int64_t, std::vector<std::pair<int, int>>> releases;
    int64_t closeAt = 0;
};

struct PadRun {
    SDL_Joystick* pads[2] = {};
    PadScript script;
    int64_t pass = -1;
    std::vector<TraceRow> trace;
};
PadRun* run;

void OnPump(void*) {
    if (++run->pass == 0)
        HeadlessFinishLoads();  // the title from the first frame on
    for (auto [pad, button] : run->script.presses[run->pass])
        SDL_JoystickSetVirtualButton(run->pads[pad], button, 1);
    for (auto [pad, button] : run->script.releases[run->pass])
        SDL_JoystickSetVirtualButton(run->pads[pad], button, 0);
    Pump();
    uint8_t keys[256] = {};
    PadsReadKeys(keys);
    HeadlessSetKeys(keys);
    if (run->pass >= run->script.closeAt)
        HeadlessRequestClose();
}

void AfterFrame(void*) {
    run->trace.push_back({run->pass, shell.currentScene, stage.player1.x, stage.player2.x});
}

class Pads : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PadsStart())
            GTEST_SKIP() << "SDL has no game controller support here: " << SDL_GetError();
        game.pads[0] = AttachVirtualPad("pad one");
        game.pads[1] = AttachVirtualPad("pad two");
        if (game.pads[0] == nullptr || game.pads[1] == nullptr)
            GTEST_SKIP() << "SDL has no virtual joysticks here: " << SDL_GetError();
        Pump();
        run = &game;
    }
    void TearDown() override {
        for (SDL_Joystick* pad : game.pads)
            DetachVirtualPad(pad);
        Pump();
        PadsStop();
        loopHooks = {};
        PlatformResetForTests();
        ResetGameState();
    }

    void Press(int pad, int button, bool down) {
        SDL_JoystickSetVirtualButton(game.pads[pad], button, down ? 1 : 0);
        Pump();
    }

    ScratchDir dir;
    PadRun game;
};

TEST_F(Pads, EachControlGivesItsKeyOnPadOneAndPadTwo) {
    ASSERT_EQ(PadsOpen(), 2);
    struct Case {
        int button;
        int pad1Key, pad2Key;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kKeyA, kKeyJ},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kKeyD, kKeyL},
        {SDL_CONTROLLER_BUTTON_A, kKeyW, kKeyI},
        {SDL_CONTROLLER_BUTTON_B, kKeyW, kKeyI},
        {SDL_CONTROLLER_BUTTON_START, kKeySpace, kKeySpace},
        {SDL_CONTROLLER_BUTTON_BACK, kKeyR, kKeyR},
        {SDL_CONTROLLER_BUTTON_X, kKeyA, kKeyA},
        {SDL_CONTROLLER_BUTTON_Y, kKeyS, kKeyS},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kKeyD, kKeyD},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kKeyD, kKeyD},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, -1, -1},  // not a control of the game
    };
    for (const Case& c : cases) {
        for (int pad = 0; pad < 2; ++pad) {
            SCOPED_TRACE("pad " + std::to_string(pad + 1) + " button " + std::to_string(c.button));
            Press(pad, c.button, true);
            const int key = pad == 0 ? c.pad1Key : c.pad2Key;
            EXPECT_EQ(KeysDown(), key < 0 ? std::vector<int>{} : std::vector<int>{key});
            Press(pad, c.button, false);
            EXPECT_TRUE(KeysDown().empty());
        }
    }
    // The left stick walks beyond its dead zone only.
    struct Lean {
        int16_t x;
        std::vector<int> pad2Keys;
    };
    for (const Lean& lean : {Lean{-32768, {kKeyJ}}, Lean{-kStickDeadZone, {}},
                             Lean{kStickDeadZone / 2, {}}, Lean{32767, {kKeyL}}}) {
        SDL_JoystickSetVirtualAxis(game.pads[1], SDL_CONTROLLER_AXIS_LEFTX, lean.x);
        Pump();
        EXPECT_EQ(KeysDown(), lean.pad2Keys) << "stick at " << lean.x;
    }
}

TEST_F(Pads, UnpluggedPadFreesItsSlotForTheNextOne) {
    ASSERT_EQ(PadsOpen(), 2);
    SDL_Joystick* third = AttachVirtualPad("pad three");
    ASSERT_NE(third, nullptr);
    Pump();
    EXPECT_EQ(PadsOpen(), 2);  // waits for a free slot
    SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Pump();
    EXPECT_TRUE(KeysDown().empty());

    // Pad 1 goes: the waiting pad becomes pad 1, and pad 2 stays pad 2.
    DetachVirtualPad(game.pads[0]);
    game.pads[0] = third;
    Pump();
    EXPECT_EQ(PadsOpen(), 2);
    EXPECT_EQ(KeysDown(), std::vector<int>{kKeyA});  // the new pad 1's d-pad left
    Press(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    Press(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(KeysDown(), std::vector<int>{kKeyJ});
}

TEST_F(Pads, StartLeavesTheTitleAndPadTwosDpadWalksPlayerTwo) {
    InstallGameData();
    WriteMap("easy.fmf", {"", "", std::string(20, '#')});
    WriteSave(1);  // the opening was watched: Start skips it
    constexpr int kStart = SDL_CONTROLLER_BUTTON_START;
    constexpr int kWest = SDL_CONTROLLER_BUTTON_X;
    constexpr int kLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    game.script.presses = {
        {2, {{0, kStart}}}, {5, {{1, kStart}}}, {8, {{0, kWest}}}, {40, {{1, kLeft}}}};
    game.script.releases = {
        {3, {{0, kStart}}}, {6, {{1, kStart}}}, {9, {{0, kWest}}}, {60, {{1, kLeft}}}};
    game.script.closeAt = 70;

    HeadlessSelect();
    HeadlessSetManualLoading(true);
    HeadlessSetPumpHook(OnPump, nullptr);
    loopHooks = {nullptr, AfterFrame, nullptr};
    ASSERT_EQ(RunGame(), 0);
    ASSERT_EQ(game.trace.size(), 70u);
    auto row = [&](int64_t pass) { return game.trace.at(static_cast<size_t>(pass)); };

    // Pad 1's Start leaves the title, pad 2's skips the opening, pad 1's
    // west button chooses the easy level.
    EXPECT_EQ(row(1).scene, kSceneTitle);
    EXPECT_EQ(row(2).scene, kSceneOpening);
    EXPECT_EQ(row(4).scene, kSceneOpening);
    EXPECT_EQ(row(5).scene, kSceneLevelSelect);
    EXPECT_EQ(row(8).scene, kScenePlaying);
    // Pad 2's d-pad walks player 2 left, 5 pixels a frame, and no one else.
    EXPECT_EQ(row(39).p2x, row(20).p2x);
    EXPECT_EQ(row(59).p2x, row(39).p2x - 20 * 5.0f);
    EXPECT_EQ(row(69).p2x, row(59).p2x);
    EXPECT_EQ(row(69).p1x, row(20).p1x);
    EXPECT_EQ(row(69).scene, kScenePlaying);
}

}  // namespace
