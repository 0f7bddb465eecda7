// Keyboard hold counters: for each set-1 scan code, how many frames in a row
// its key has been down. 1 means pressed this frame; nonzero means held.
#pragma once

#include <cstdint>

#include "shell/shell_state.h"
#include "stage/stage.h"

constexpr int kKeyW = 17;
constexpr int kKeyR = 19;
constexpr int kKeyI = 23;
constexpr int kKeyA = 30;
constexpr int kKeyS = 31;
constexpr int kKeyD = 32;
constexpr int kKeyJ = 36;
constexpr int kKeyL = 38;
constexpr int kKeySpace = 57;

void UpdateKeyHoldCounters();

inline bool KeyPressed(int key) { return shell.keyHoldCounters[key] == 1; }
inline bool KeyHeld(int key) { return shell.keyHoldCounters[key] != 0; }

// The stage's input for this frame: A and D walk player 1, J and L player
// 2 while held; SPACE, W or I going down makes both jump.
StageInput ReadStageInput();
