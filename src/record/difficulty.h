// The three difficulties, one per level: the play record counts plays and
// clears by them, and the stage remembers which one it is playing.
#pragma once

#include <cstdint>

enum Difficulty : int32_t {
    kDifficultyEasy = 0,
    kDifficultyMiddle = 1,
    kDifficultyHardest = 2,
};
