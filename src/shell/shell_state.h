// Everything the shell keeps for the whole run, each with its start value:
// the one place where the shell's globals are declared. A reset is the
// assignment of a fresh ShellState.
#pragma once

#include <cstdint>

#include "shell/pacing.h"
#include "shell/scenes.h"
#include "shell/sound_cues.h"

struct ShellState {
    // The scene that the next scene step runs.
    SceneId currentScene = kSceneTitle;
    // Rises at the end of every frame; the title sets it to 0 for the opening.
    int32_t frameCounter = 0;
    // Set until the first frame in which no start-up load is pending.
    uint8_t startupLoading = 1;
    // For each set-1 scan code, the frames in a row its key has been down.
    int32_t keyHoldCounters[256] = {};
    FrameLimiter frameLimiter;
    SoundRequests soundRequests;
    // The track chosen in the previous frame (set to openingMusic once the
    // assets are requested), and whether a silent chosen track may start.
    int32_t lastMusic = 0;
    uint8_t musicArmed = 1;
    // What UpdateStage returned during the last scene step, for the replay
    // trace; kNoStageOutcome when the Playing scene did not run.
    int32_t lastStageOutcome = kNoStageOutcome;
    // Set once the record has been written on the way out of the game.
    uint8_t recordWritten = 0;
};

extern ShellState shell;
