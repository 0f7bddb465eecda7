// Control of the headless platform, for tests and tools (never for the game).
//
// Select it before StartPlatform. It has no window and no audio device:
// the back buffer is offscreen, the clock is virtual (sleeping advances it
// at once), the keyboard is what the caller says, sounds are mixed into
// nothing at the pace of the virtual clock, and background loads stay
// pending until the caller finishes them (if it asks for that).
#pragma once

#include <cstdint>
#include <string>

// Makes the next StartPlatform use the headless platform.
void HeadlessSelect();
// Puts the whole platform back as it was at program start (all handles,
// settings and hooks gone), so one process can run the game many times.
void PlatformResetForTests();

// Keyboard: keys[k] nonzero means scan code k is down.
void HeadlessSetKeys(const uint8_t keys[256]);
// From now on PumpMessages reports the window closed.
void HeadlessRequestClose();

// Virtual clock in milliseconds (unmasked).
int64_t HeadlessClockMs();
void HeadlessSetClockMs(int64_t ms);

// Background loads: with manual loading on, loads requested while background
// loading is on stay pending until HeadlessFinishLoads.
void HeadlessSetManualLoading(bool manual);
void HeadlessFinishLoads();

// Called at the start of every PumpMessages (before it answers), so a host
// can feed keys and close the window pass by pass.
void HeadlessSetPumpHook(void (*hook)(void* user), void* user);
// Called at every PresentFrame with the 640 x 480 XRGB8888 frame as shown.
void HeadlessSetPresentHook(void (*hook)(const uint32_t* pixels, void* user), void* user);
// Called at every sound start ("start", mode) and halt ("halt", 0), with the
// sound's path as it was loaded (e.g. "data/music/jump.ogg").
void HeadlessSetSoundHook(void (*hook)(const char* event, const char* path, int mode, void* user),
                          void* user);

// The back buffer as drawn so far (640 x 480 XRGB8888).
const uint32_t* HeadlessBackBuffer();
// Writes 640 x 480 XRGB8888 pixels as a PNG; false on failure.
bool SavePixelsPng(const char* path, const uint32_t* pixels);
