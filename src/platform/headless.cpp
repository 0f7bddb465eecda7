// The headless platform: no window, no audio device, no real time. The
// clock only moves when the game sleeps (and then at once), the keys are
// what the host says, and the sound mixer is driven by the same clock, so a
// run is fully decided by its keys and is as fast as the machine allows.
#include "platform/headless.h"

#include <cstdint>
#include <cstring>

#include "platform/internal/audio.h"
#include "platform/internal/backend.h"
#include "platform/internal/core.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

namespace {

constexpr int kKeyCount = 256;

uint8_t heldKeys[kKeyCount];
bool closeRequested = false;
int64_t clockMs = 0;
int64_t sleptMs = 0;      // all the time slept, which the mixer follows
int64_t mixedFrames = 0;  // mixer frames advanced so far
void (*pumpHook)(void*) = nullptr;
void* pumpUser = nullptr;
void (*presentHook)(const uint32_t*, void*) = nullptr;
void* presentUser = nullptr;

int HeadlessStart(const char*) { return 0; }
void HeadlessStop() {}
void HeadlessSetTitle(const char*) {}

int HeadlessPump() {
    if (pumpHook)
        pumpHook(pumpUser);
    return closeRequested ? 1 : 0;
}

void HeadlessPresent(const uint32_t* pixels) {
    if (presentHook)
        presentHook(pixels, presentUser);
}

void HeadlessReadKeyboard(uint8_t keys[256]) {
    for (int k = 0; k < kKeyCount; ++k) {
        if (heldKeys[k])
            keys[k] = 1;
    }
}

int64_t HeadlessNow() { return clockMs; }

// Sleeping moves the clock at once and lets the mixer play what would have
// played meanwhile. The frame count is worked out from the total time slept,
// so rounding never adds up to a drift.
void HeadlessSleep(int ms) {
    if (ms <= 0)
        return;
    clockMs += ms;
    sleptMs += ms;
    const int64_t target = sleptMs * kMixRate / 1000;
    while (mixedFrames < target) {
        const int64_t step = target - mixedFrames < (1 << 20) ? target - mixedFrames : (1 << 20);
        MixerRender(nullptr, int(step));
        mixedFrames += step;
    }
}

}  // namespace

const PlatformBackend kHeadlessBackend = {
    "headless",      HeadlessStart,        HeadlessStop, HeadlessSetTitle, HeadlessPump,
    HeadlessPresent, HeadlessReadKeyboard, HeadlessNow,  HeadlessSleep,
};

void HeadlessReset() {
    std::memset(heldKeys, 0, sizeof heldKeys);
    closeRequested = false;
    clockMs = 0;
    sleptMs = 0;
    mixedFrames = 0;
    pumpHook = nullptr;
    pumpUser = nullptr;
    presentHook = nullptr;
    presentUser = nullptr;
    gSoundEventHook = nullptr;
    gSoundEventUser = nullptr;
}

void HeadlessSelect() { gBackend = &kHeadlessBackend; }

void PlatformResetForTests() {
    StopPlatform();  // ends the loader first, so no load writes into what follows
    ImagesReset();
    FilesReset();
    TextReset();
    RenderReset();
    PlatformStateReset();
    HeadlessReset();
    AudioReset();
}

void HeadlessSetKeys(const uint8_t keys[256]) {
    if (!keys) {
        std::memset(heldKeys, 0, sizeof heldKeys);
        return;
    }
    std::memcpy(heldKeys, keys, sizeof heldKeys);
}

void HeadlessRequestClose() { closeRequested = true; }

int64_t HeadlessClockMs() { return clockMs; }
void HeadlessSetClockMs(int64_t ms) { clockMs = ms; }

void HeadlessSetManualLoading(bool manual) { LoaderSetManual(manual); }
void HeadlessFinishLoads() { LoaderRunPending(); }

void HeadlessSetPumpHook(void (*hook)(void* user), void* user) {
    pumpHook = hook;
    pumpUser = user;
}

void HeadlessSetPresentHook(void (*hook)(const uint32_t* pixels, void* user), void* user) {
    presentHook = hook;
    presentUser = user;
}

void HeadlessSetSoundHook(void (*hook)(const char* event, const char* path, int mode, void* user),
                          void* user) {
    gSoundEventHook = hook;
    gSoundEventUser = user;
}

const uint32_t* HeadlessBackBuffer() { return FinishedBackBuffer(); }
