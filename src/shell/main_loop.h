// Start-up, the main loop and shut-down, and the fatal error path.
#pragma once

#include <cstdint>

// Runs the whole game on the platform selected beforehand (SdlSelect or
// HeadlessSelect); returns the exit status: 0 normal, -1 no platform.
// A fatal error does not return (see FatalError in the platform).
int RunGame();

// Counts the clear of an ending that is still showing, as SPACE would, and
// leaves the ending; nothing in any other scene. Every way out of the game
// calls it before the save record is written.
void KeepEndingClear();

// Hooks for the headless runner's trace; null when unused.
struct LoopHooks {
    void (*beforeSceneStep)(void* user);  // after WaitForFrame
    void (*afterFrame)(void* user);       // after frameCounter rises
    void* user;
};
extern LoopHooks loopHooks;

// Puts every subsystem's state back to its program-start value.
void ResetGameState();
