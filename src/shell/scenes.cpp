// The scene state machine: one function per scene, run once per frame. A
// scene draws itself into the freshly cleared back buffer, tests its keys
// and may choose the scene of the next frame. Where a scene tests several
// keys in turn, a later test that holds overrides an earlier one.
#include "shell/scenes.h"

#include "platform/platform.h"
#include "record/save_record.h"
#include "scenery/menu_backdrop.h"
#include "scenery/opening.h"
#include "scenery/results.h"
#include "assets/assets.h"
#include "shell/keys.h"
#include "shell/main_loop.h"
#include "shell/shell_state.h"
#include "shell/sound_cues.h"
#include "stage/stage.h"

constexpr int kKeyed = 1;
constexpr int32_t kResultsCeilingHeight = 35;
constexpr int32_t kLevelSelectCeilingHeight = 105;

static Colour Black() { return MakeColour(0, 0, 0); }
static Colour White() { return MakeColour(255, 255, 255); }
static Colour Grey() { return MakeColour(128, 128, 128); }

static void ShowTitle() {
    BlitImage(0, 0, assets.titleImage, kKeyed);
    BlitImage(0, 0, LogoImage(), kKeyed);
    // A negative first clear read from the save file does not count.
    if (saveRecord.hardestFirstClear > 0 && saveRecord.middleFirstClear > 0 &&
        saveRecord.easyFirstClear > 0)
        BlitImage(288, 130, assets.clearBadge, kKeyed);
    PrintText(430, 426, "Please press SPACE key!", Black(), 0);
    PrintText(430, 444, "press A for see Result!", Black(), 0);

    if (KeyPressed(kKeyA))
        shell.currentScene = kSceneResults;
    if (KeyPressed(kKeySpace)) {
        shell.currentScene = kSceneOpening;
        ResetOpening();
        shell.frameCounter = 0;  // the opening's timeline starts from here
    }
}

// The opening may be skipped only once it has been watched to its end; on
// the first viewing the hint appears only in the frame where it ends.
static void ShowOpening() {
    if (StepOpening(shell.frameCounter) == 1) {
        shell.currentScene = kSceneLevelSelect;
        saveRecord.openingSeen = 1;
    } else if (saveRecord.openingSeen == 0) {
        return;
    }
    PrintText(430, 444, "スペースキーでスキップ", White(), 0);
    if (KeyPressed(kKeySpace))
        shell.currentScene = kSceneLevelSelect;
}

static void ShowResults() {
    DrawMenuBackdrop(kResultsCeilingHeight);
    DrawResults();
    PrintText(430, 444, "press A to go to title!", White(), 0);
    if (KeyPressed(kKeyA))
        shell.currentScene = kSceneTitle;
}

static void DrawLevelMenu() {
    DrawMenuBackdrop(kLevelSelectCeilingHeight);
    PaintBox(220, 202, 420, 278, Grey(), 1);
    for (int i = 0; i < 5; i++)  // a frame five pixels thick, drawn outward
        PaintBox(220 - i, 202 - i, 420 + i, 278 + i, White(), 0);
    PrintFormattedWithFont(230, 206, White(), assets.font20, "%s", "初級:aをおしてね");
    PrintFormattedWithFont(230, 230, White(), assets.font20, "%s", "中級:sをおしてね");
    PrintFormattedWithFont(230, 254, White(), assets.font20, "%s", "上級:dをおしてね");
}

// The first of A, S, D that is pressed decides; the others are not tested.
static int32_t ChosenLevel() {
    if (KeyPressed(kKeyA))
        return 1;
    if (KeyPressed(kKeyS))
        return 2;
    if (KeyPressed(kKeyD))
        return 3;
    return 0;
}

static void ShowLevelSelect() {
    DrawLevelMenu();
    int32_t level = ChosenLevel();
    if (level == 0)
        return;
    SetupStage(level);  // a map that cannot be read ends the game here
    stage.difficulty = static_cast<Difficulty>(level - 1);
    shell.currentScene = kScenePlaying;
    CountPlay(stage.difficulty);
}

static void ShowPlaying() {
    const StageEvents events = UpdateStage(ReadStageInput());
    DrawStage();
    RequestStageSounds(events);
    shell.lastStageOutcome = events.outcome;
    if (events.outcome == kOutcomeLost)
        shell.currentScene = kSceneGameOver;
    else if (events.outcome == kOutcomeCleared)
        shell.currentScene = kSceneEnding;
    if (KeyPressed(kKeyR))  // a retry wins over the stage's outcome
        shell.currentScene = kSceneLevelSelect;
}

static void ShowGameOver() {
    // GAMEOVER_2 shows player 1 crushed, GAMEOVER_1 player 2.
    int32_t picture = stage.firstCharacterCrushed ? assets.gameOverImage2 : assets.gameOverImage1;
    BlitImage(0, 0, picture, kKeyed);
    if (KeyPressed(kKeySpace))
        shell.currentScene = kSceneTitle;
    if (KeyPressed(kKeyR))
        shell.currentScene = kSceneLevelSelect;
}

static void ShowEnding() {
    BlitImage(0, 0, assets.endingImage, kKeyed);
    if (KeyPressed(kKeySpace)) {
        shell.currentScene = kSceneTitle;
        RecordClear(stage.difficulty);
    }
}

// "Now Loading" with 0 to 9 dots that grow every 10 frames, and the slime
// once its own picture has loaded.
static void ShowLoading() {
    constexpr int kMaxDots = 9;
    int dots = (shell.frameCounter % 100) / 10;
    if (dots < 0)  // only after the frame counter wrapped
        dots = 0;
    char text[sizeof "Now Loading" + kMaxDots] = "Now Loading";
    int length = sizeof "Now Loading" - 1;
    for (int i = 0; i < dots; i++)
        text[length++] = '.';
    text[length] = '\0';
    PrintFormatted(512, 462, White(), "%s", text);
    if (IsStillLoading(assets.slimeFrames[1]) == 0)
        BlitImage(448, 416, assets.slimeFrames[1], kKeyed);
}

void StepScene() {
    shell.lastStageOutcome = kNoStageOutcome;
    switch (shell.currentScene) {
        case kSceneTitle:
            ShowTitle();
            break;
        case kSceneOpening:
            ShowOpening();
            break;
        case kSceneResults:
            ShowResults();
            break;
        case kSceneLevelSelect:
            ShowLevelSelect();
            break;
        case kScenePlaying:
            ShowPlaying();
            break;
        case kSceneGameOver:
            ShowGameOver();
            break;
        case kSceneEnding:
            ShowEnding();
            break;
        case kSceneLoading:
            ShowLoading();
            break;
        default:
            break;  // an unknown scene runs nothing
    }
}
