// Start-up, the frame loop and shut-down: the spine that every frame of the
// game runs through, and the fatal error path.
#include "shell/main_loop.h"

#include <cstdlib>

#include "platform/platform.h"
#include "record/save_record.h"
#include "scenery/opening.h"
#include "assets/assets.h"
#include "shell/keys.h"
#include "shell/netplay.h"
#include "shell/pacing.h"
#include "shell/scenes.h"
#include "shell/shell_state.h"
#include "shell/sound_cues.h"
#include "stage/stage.h"
#include "stage/tile_map.h"

ShellState shell;

// Every way out of a started game writes the record, once: the end of the
// loop, a fatal error, or the platform losing its window for good.
static void SaveOnTheWayOut() {
    if (shell.recordWritten)
        return;
    shell.recordWritten = 1;
    KeepEndingClear();
    WriteSaveRecord();
}

LoopHooks loopHooks;

constexpr int kIconResource = 101;
constexpr int kBackBufferScreen = -2;
constexpr const char* kWindowTitle = "Morvisk";

// Start-up: window settings, the platform, drawing settings, the play record
// and every asset requested in the background. False if the platform could
// not start.
static bool StartGame() {
    ChangeWindowMode(1);
    SetKitLogEnabled(0);
    SetWindowIconResource(kIconResource);
    if (StartPlatform() == -1)
        return false;
    SetWindowBackground(0, 0, 0);
    SelectBackBuffer(kBackBufferScreen);
    SetWindowTitle(kWindowTitle);
    SetColourKey(0, 255, 0);  // pure green is transparent in keyed pictures

    shell.currentScene = kSceneTitle;
    LoadSaveRecord();
    // From here on there is a record to keep, whichever way the run ends.
    shell.recordWritten = 0;
    SetFatalErrorHandler(SaveOnTheWayOut);
    SetForcedExitHandler(SaveOnTheWayOut);

    // Only the start-up assets load in the background; every later load (the
    // maps) completes before its call returns.
    SetBackgroundLoading(1);
    LoadGameAssets();
    shell.soundRequests = SoundRequests{};  // no jump or crush is pending yet
    shell.lastMusic = assets.openingMusic;  // the handles exist only from here on
    SetBackgroundLoading(0);
    return true;
}

// The loading rule: the Loading scene runs while start-up assets are
// pending; the first frame with none pending goes to the title, once.
static void ApplyLoadingRule() {
    if (PendingLoadCount() != 0) {
        shell.currentScene = kSceneLoading;
    } else if (shell.startupLoading) {
        shell.currentScene = kSceneTitle;
        shell.startupLoading = 0;
        if (!saveRecordFound)  // the very first start: show the controls once
            ShowControlsCard();
    }
}

// One frame after the window checks: everything from the loading rule to
// the raised frame counter.
static void RunFrame() {
    ApplyLoadingRule();
    UpdateKeyHoldCounters();
    WaitForFrame();
    if (loopHooks.beforeSceneStep)
        loopHooks.beforeSceneStep(loopHooks.user);
    StepScene();
    PlayRequestedSounds();
    UpdateMusic();
    PresentFrame();
    // Wraps after 2^31 frames (over a year) instead of overflowing.
    shell.frameCounter = static_cast<int32_t>(static_cast<uint32_t>(shell.frameCounter) + 1u);
    ReportNetFrame();
    if (loopHooks.afterFrame)
        loopHooks.afterFrame(loopHooks.user);
}

// Closed while the ending shows: the clear just earned counts as if SPACE
// had left the ending, so closing the window does not lose it.
void KeepEndingClear() {
    if (shell.currentScene == kSceneEnding) {
        shell.currentScene = kSceneTitle;
        RecordClear(stage.difficulty);
    }
}

// The asset colours already exist: they are made before main runs.
int RunGame() {
    if (!StartGame())
        return -1;

    shell.frameCounter = 0;
    // Closing the window shows in one of the three calls; once one of them
    // asks to leave, the others are not made and the frame does not run. An
    // online game also waits for the partner's keys, and ends with the session.
    if (StartNetplay()) {
        while (PumpMessages() == 0 && AwaitNetFrame() == 0 && ClearDebugText() == 0 &&
               ClearBackBuffer() == 0)
            RunFrame();
    }
    int status = StopNetplay();

    SaveOnTheWayOut();
    StopPlatform();
    return status;
}

void ResetGameState() {
    shell = ShellState{};
    ResetSaveRecord();  // the record, and that none was found yet
    ResetGameAssets();  // a fresh table, and the colours made again
    ResetTileMap();     // frees the cells
    stage = StageState{};
    opening = OpeningScene{};
    netplay = Netplay{};
}
