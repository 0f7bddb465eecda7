// A stage as a whole: setup, one frame of update, the characters'
// animation and the stage's drawing.
#pragma once

#include <cstdint>

#include "record/difficulty.h"
#include "stage/character.h"

enum StageOutcome : int32_t {
    kOutcomeLost = -1,
    kOutcomeRunning = 0,
    kOutcomeCleared = 1,
};

// Everything a stage keeps from frame to frame, with its program-start
// value (the map, read once per setup, is the TileMap's). A reset is the
// assignment of a fresh StageState.
struct StageState {
    float scroll = 0.0f;       // map y of the top of the view
    int32_t stageStopped = 0;  // 1 from the end of the frame with a crush
    // 1 if the character crushed last was player 1: the game-over picture.
    uint8_t firstCharacterCrushed = 0;
    Difficulty difficulty = kDifficultyEasy;  // of the stage last started
    Character player1;
    Character player2;
};

extern StageState stage;

// What one player does in a stage frame.
struct PlayerInput {
    bool left = false;   // the walk-left key is held
    bool right = false;  // the walk-right key is held
};

// Everything the stage reads of the players in one frame. The shell fills
// it from the keyboard, a tool from its own plan; the stage reads no keys.
struct StageInput {
    PlayerInput player1;
    PlayerInput player2;
    bool jump = false;  // a jump key went down in this frame: both jump
};

// What happened in one stage frame, for the shell to turn into sounds and
// scenes.
struct StageEvents {
    int32_t jumps = 0;    // jumps made: 0, 1 or 2
    int32_t crushes = 0;  // crushes; a character crushed twice counts twice
    StageOutcome outcome = kOutcomeRunning;
};

void SetupStage(int32_t level);  // 1, 2 or 3
StageEvents UpdateStage(const StageInput& input);
// The animation step of UpdateStage: chooses the picture each character
// shows in this frame, then advances its animation (and turns a Crushed
// character Dead once its animation has run out).
void AnimateCharacters();
// Draws the frame the last UpdateStage left; changes nothing.
void DrawStage();
