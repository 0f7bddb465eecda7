// The scene state machine: which screen runs this frame.
#pragma once

#include <cstdint>

enum SceneId : int32_t {
    kSceneTitle = 0,
    kSceneOpening = 1,
    kSceneResults = 2,
    kSceneLevelSelect = 3,
    kScenePlaying = 4,
    kSceneGameOver = 5,
    kSceneEnding = 6,
    kSceneLoading = 7,
};

// Runs the scene in currentScene for one frame: draws it, tests its keys,
// and may choose the next scene.
void StepScene();

// The trace's outcome of a frame in which the Playing scene did not run.
constexpr int32_t kNoStageOutcome = 99;
