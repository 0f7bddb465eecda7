// The main loop on the headless platform: start-up, the loading rule, when
// keys reach the counters, shut-down and the fatal error path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/internal/core.h"
#include "platform/platform.h"
#include "record/save_record.h"
#include "assets/assets.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "shell/keys.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"
#include "shell/sound_cues.h"
#include "stage/stage.h"
#include "shell/shell_state.h"

namespace {

// What one pass looked like as it began its scene step.
struct PassView {
    int64_t pass;
    int32_t frame;
    int32_t scene;
    uint8_t startupLoading;
    int32_t keyA;
    int pendingLoads;
    SaveRecord record;
};

struct FatalExit {
    int status;
};

// Drives RunGame pass by pass, the way the replay tool does.
struct Driver {
    int64_t pass = -1;
    int64_t finishLoadsAt = 0;
    int64_t closeAt = 5;
    int64_t pressAAt = -1;  // A held from this pass on
    int64_t fatalAt = -1;   // FatalError called in this pass's scene step
    int64_t countAt = -1;   // a middle play counted in this pass
    std::vector<PassView> views;
    int presents = 0;
    std::vector<uint32_t> lastPresented;
};

Driver* driver;

void OnPump(void*) {
    driver->pass++;
    if (driver->pass == driver->finishLoadsAt)
        HeadlessFinishLoads();
    uint8_t keys[256] = {};
    if (driver->pressAAt >= 0 && driver->pass >= driver->pressAAt)
        keys[kKeyA] = 1;
    HeadlessSetKeys(keys);
    if (driver->pass >= driver->closeAt)
        HeadlessRequestClose();
}

void OnPresent(const uint32_t* pixels, void*) {
    driver->presents++;
    driver->lastPresented.assign(pixels, pixels + kScreenWidth * kScreenHeight);
}

void BeforeSceneStep(void*) {
    driver->views.push_back({driver->pass, shell.frameCounter, shell.currentScene,
                             shell.startupLoading, shell.keyHoldCounters[kKeyA], PendingLoadCount(),
                             saveRecord});
    if (driver->pass == driver->countAt)
        CountPlay(kDifficultyMiddle);
    if (driver->pass == driver->fatalAt)
        FatalError("読み込み失敗");
}

[[noreturn]] void ThrowFatalExit(int status) { throw FatalExit{status}; }

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformResetForTests();
        ResetGameState();
        driver = &run;
        HeadlessSelect();
        HeadlessSetManualLoading(true);
        HeadlessSetPumpHook(OnPump, nullptr);
        HeadlessSetPresentHook(OnPresent, nullptr);
        loopHooks = {BeforeSceneStep, nullptr, nullptr};
        SetFatalErrorExit(ThrowFatalExit);
    }
    void TearDown() override {
        loopHooks = {};
        PlatformResetForTests();
        ResetGameState();
    }

    ScratchDir dir;
    Driver run;
};

TEST_F(MainLoop, StartsUpAndEndsWithTheSaveRecordWritten) {
    shell.soundRequests = {1, 1};  // start-up clears them
    EXPECT_EQ(RunGame(), 0);
    ASSERT_EQ(run.views.size(), 5u);  // passes 0..4; the close at pass 5
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(run.views[i].pass, i);
        EXPECT_EQ(run.views[i].frame, i);
        EXPECT_EQ(run.views[i].scene, kSceneTitle);
        EXPECT_EQ(run.views[i].startupLoading, 0);  // cleared on the very first frame
    }
    EXPECT_EQ(run.presents, 5);
    EXPECT_STREQ(PlatformWindowTitle(), "Morvisk");
    EXPECT_EQ(PlatformIconResource(), 101);
    EXPECT_EQ(shell.lastMusic, assets.openingMusic);
    EXPECT_EQ(shell.soundRequests.jumpRequest, 0);
    EXPECT_EQ(shell.soundRequests.crushRequest, 0);
    EXPECT_EQ(ReadBytes("save/save.dat").size(), 40u);
}

TEST_F(MainLoop, LoadingSceneRunsWhileStartupLoadsArePending) {
    run.finishLoadsAt = 3;
    run.closeAt = 6;
    EXPECT_EQ(RunGame(), 0);
    ASSERT_EQ(run.views.size(), 6u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(run.views[i].scene, kSceneLoading) << i;
        EXPECT_EQ(run.views[i].startupLoading, 1) << i;
        EXPECT_GT(run.views[i].pendingLoads, 0) << i;
    }
    for (int i = 3; i < 6; i++) {
        EXPECT_EQ(run.views[i].scene, kSceneTitle) << i;
        EXPECT_EQ(run.views[i].startupLoading, 0) << i;
    }
}

TEST_F(MainLoop, TheRecordIsLoadedBeforeTheLoopAndWrittenBackUnchanged) {
    // Closed during the Loading scene: the record goes back as it came,
    // padding bytes and odd values included.
    std::vector<uint8_t> image(40);
    for (int i = 0; i < 40; i++)
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    WriteBytes("save/save.dat", image);
    run.finishLoadsAt = 100;
    run.closeAt = 2;
    EXPECT_EQ(RunGame(), 0);
    ASSERT_EQ(run.views.size(), 2u);
    EXPECT_EQ(run.views[0].scene, kSceneLoading);
    EXPECT_EQ(run.views[0].record.openingSeen, image[0]);
    EXPECT_EQ(ReadBytes("save/save.dat"), image);
}

// The window shows the controls card over the first title of the very first
// start; a save file from an earlier run means it is not the first.
TEST_F(MainLoop, OnlyTheFirstStartAsksForTheControlsCard) {
    for (bool saveExists : {false, true}) {
        SCOPED_TRACE(saveExists ? "with a save file" : "without a save file");
        TearDown();
        SetUp();
        run = Driver{};
        run.finishLoadsAt = 2;
        std::filesystem::remove_all("save");
        if (saveExists)
            WriteBytes("save/save.dat", std::vector<uint8_t>(40, 0));
        EXPECT_EQ(RunGame(), 0);
        ASSERT_EQ(run.views.at(2).scene, kSceneTitle);
        EXPECT_EQ(TakeControlsCardRequest(), !saveExists);
    }
}

TEST_F(MainLoop, KeysReachTheCountersInThePassTheyGoDown) {
    run.pressAAt = 2;
    run.closeAt = 5;
    EXPECT_EQ(RunGame(), 0);
    ASSERT_EQ(run.views.size(), 5u);
    const int32_t expected[] = {0, 0, 1, 2, 3};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(run.views[i].keyA, expected[i]) << "pass " << i;
}

TEST_F(MainLoop, FatalErrorShowsTheMessageKeepsTheRecordAndEndsWithStatus1) {
    InstallFont();
    run.fatalAt = 2;
    run.closeAt = 4;  // the wait for a key ends when the window closes
    run.countAt = 1;
    int status = -100;
    try {
        RunGame();
    } catch (const FatalExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run.views.size(), 3u);  // passes 0..2, the last one ends in the error
    EXPECT_EQ(run.presents, 3);       // passes 0 and 1, then the error's frame
    // The message is drawn over the frame: white pixels at the top left.
    bool lit = false;
    for (int y = 0; y < 20 && !lit; y++)
        for (int x = 0; x < 100 && !lit; x++)
            lit = run.lastPresented[y * kScreenWidth + x] != 0;
    EXPECT_TRUE(lit);
    std::vector<uint8_t> saved = ReadBytes("save/save.dat");
    ASSERT_EQ(saved.size(), 40u);
    EXPECT_EQ(saved[16], 1);  // the play counted in this run survived
}

}  // namespace
