// A stage as a whole: setup, one frame of update, and its drawing.
#pragma once

#include <cstdint>

enum StageOutcome : int32_t {
    kOutcomeLost = -1,
    kOutcomeRunning = 0,
    kOutcomeCleared = 1,
};

enum Difficulty : int32_t {
    kDifficultyEasy = 0,
    kDifficultyMiddle = 1,
    kDifficultyHardest = 2,
};

struct StageState {
    float scroll;
    int32_t stageStopped;
    uint8_t firstCharacterCrushed;
    int32_t difficulty;
};

extern StageState stage;

// When false, DrawStage keeps the characters' animation counters (and so
// the turn from Crushed to Dead) but draws no pixels. Tools that search
// through many stage frames, like the level solver, switch it off; the
// game never does.
extern bool stagePicturesEnabled;

void SetupStage(int32_t level);  // 1, 2 or 3
int32_t UpdateStage();           // a StageOutcome
void DrawStage();
void ResetStageState();  // program-start values, characters zeroed
