// Start-up, the main loop and shut-down, and the fatal error path.
#pragma once

#include <cstdint>

// Runs the whole game on the platform selected beforehand (SdlSelect or
// HeadlessSelect); returns the exit status: 0 normal, -1 no platform.
// A fatal error does not return (see fatalExitHook).
int RunGame();

// Counts the clear of an ending that is still showing, as SPACE would, and
// leaves the ending; nothing in any other scene. Every way out of the game
// calls it before the save record is written.
void KeepEndingClear();

// Shows the message over the frame, waits for a key, writes the save
// record, stops the platform and ends the process with status 1.
[[noreturn]] void FatalError(const char* message);

// How FatalError ends the process. By default std::exit; tests and tools
// may replace it (it must not return, e.g. it may throw).
extern void (*fatalExitHook)(int status);

// Hooks for the headless runner's trace; null when unused.
struct LoopHooks {
    void (*beforeSceneStep)(void* user);  // after WaitForFrame
    void (*afterFrame)(void* user);       // after frameCounter rises
    void* user;
};
extern LoopHooks loopHooks;

// Puts every subsystem's state back to its program-start value.
void ResetGameState();
