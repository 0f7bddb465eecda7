// The game's music and sound effects, each composed in its own file.
#pragma once

#include <cstdint>

#include "track.h"

// The stage theme: an intro of six bars, then a body that the game loops
// from the end back to the intro's last frame.
constexpr int64_t kStageBarFrames = 83937;  // a 4/4 bar at about 126.09 BPM
constexpr int64_t kStageIntroBars = 6;
constexpr int64_t kStageLoopStart = kStageBarFrames * kStageIntroBars;  // 11.42 s
static_assert(kStageLoopStart == 503622);

Track StageTheme();
Track OpeningTheme();  // loops from its end to its first frame
Track EndingTheme();
Track GameOverJingle();
Track JumpSound();
Track SquishSound();
