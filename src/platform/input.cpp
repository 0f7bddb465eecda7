// The keyboard, the clock and the wait for a key, on top of the backend.
#include <cstdint>
#include <cstring>

#include "platform/internal/backend.h"
#include "platform/platform.h"

namespace {

constexpr int kKeyCount = 256;
constexpr int kWaitPollMs = 16;  // about one frame between looks at the keys

bool AnyKeyDown() {
    uint8_t keys[kKeyCount];
    ReadKeyboard(keys);
    for (uint8_t key : keys) {
        if (key)
            return true;
    }
    return false;
}

}  // namespace

int ReadKeyboard(uint8_t keys[256]) {
    if (!keys)
        return -1;
    std::memset(keys, 0, kKeyCount);
    gBackend->readKeyboard(keys);
    return 0;
}

int32_t NowMs() { return int32_t(gBackend->nowMs() & 0x7fffffff); }

void SleepMs(int ms) {
    if (ms > 0)
        gBackend->sleepMs(ms);
}

// First lets go of the key that is still down (the one that led here), then
// waits for a new press. The window closing ends the wait at once.
int WaitAnyKey() {
    for (;;) {
        if (gBackend->pump())
            return -1;
        if (!AnyKeyDown())
            break;
        SleepMs(kWaitPollMs);
    }
    for (;;) {
        if (gBackend->pump())
            return -1;
        if (AnyKeyDown())
            return 0;
        SleepMs(kWaitPollMs);
    }
}
