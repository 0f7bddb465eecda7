// What differs between the SDL window and the headless platform. Everything
// else (drawing, images, text, files, loading, mixing) is shared code.
#pragma once

#include <cstdint>

struct PlatformBackend {
    const char* name;
    // Opens the window (or nothing). 0, or -1 after one line on stderr.
    int (*start)(const char* title);
    void (*stop)();
    void (*setTitle)(const char* title);
    // Services the window; nonzero once it is closed. Does not return while
    // the window is inactive (unless it gets closed meanwhile).
    int (*pump)();
    // Shows a finished 640 x 480 XRGB8888 frame.
    void (*present)(const uint32_t* pixels);
    // keys[k] := 1 for every set-1 scan code k that is down.
    void (*readKeyboard)(uint8_t keys[256]);
    // Milliseconds since some fixed point, not masked.
    int64_t (*nowMs)();
    void (*sleepMs)(int ms);
};

// The backend in use; set by SdlSelect or HeadlessSelect.
extern const PlatformBackend* gBackend;
extern const PlatformBackend kHeadlessBackend;
extern const PlatformBackend kSdlBackend;
