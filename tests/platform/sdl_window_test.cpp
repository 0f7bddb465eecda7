// The SDL window's start, pump and silent audio, on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal/audio.h"
#include "platform/internal/backend.h"
#include "platform/platform.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace {

// Each test starts and ends with audio reset. The driver variables are cleared after every test,
// so a later test in this process does not inherit a missing display or audio driver.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override { AudioReset(); }
    void TearDown() override {
        // All four names are removed whether or not this test set them; unsetting one that is
        // absent does no harm.
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_RENDER_DRIVER",
                                 "SDL_FRAMEBUFFER_ACCELERATION"}) {
            unsetenv(name);
        }
        AudioReset();
    }
};

// The window the backend opened (the only one of this SDL session).
SDL_Window* OpenWindow() {
    // Tries IDs 1 through 63 in turn and returns the first that names a live window, so the test
    // needs no handle from the backend; null if none of them does.
    for (Uint32 id = 1; id < 64; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    }
    return nullptr;
}

// Only the type and the window sub-event are filled in and the rest is zeroed, so the backend's
// pump meets it in the queue like a real window event.
void PushWindowEvent(Uint8 what) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
}

// An unknown video driver makes start fail with -1 and exactly one stderr line; rfind with
// position 0 matches the prefix only at the very start of the message.
TEST_F(SdlWindow, NoDisplayFailsWithOneClearLine) {
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    ::testing::internal::CaptureStderr();
    int result = kSdlBackend.start("Morvisk");
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(message.rfind("morvisk: cannot open a window: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

// A bogus audio driver must not stop start. Sounds are then timed by the clock alone, and SIGTERM
// turns into a close request that pump keeps reporting.
TEST_F(SdlWindow, WithoutAudioDeviceSoundsRunOnTheWallClockAndSignalsClose) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio", 1);
    // Plain software drawing: the offscreen driver's OpenGL would load the
    // system's GL libraries, which is slow and beside the point here.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ::testing::internal::CaptureStderr();
    int started = kSdlBackend.start("Morvisk");
    std::string message = ::testing::internal::GetCapturedStderr();
    if (started != 0)
        GTEST_SKIP() << "SDL has no offscreen driver here: " << message;

    // The buffer holds twice as many samples as the frame count given to SoundFromPcm, two values
    // per frame. A count of kMixRate / 10 frames lasts 0.1 s; at 48000 Hz that is 4800 frames and
    // 9600 samples.
    std::vector<int16_t> tenth(kMixRate / 10 * 2, 100);
    int shortSound = SoundFromPcm("short", tenth.data(), kMixRate / 10);
    int loop = SoundFromPcm("loop", tenth.data(), kMixRate / 10);
    // The two sounds differ only in the second argument; 3 is what keeps the loop playing past its
    // 0.1 s, as checked after the 250 ms sleep.
    StartSound(shortSound, 1, 1);
    StartSound(loop, 3, 1);
    EXPECT_EQ(IsSoundPlaying(shortSound), 1);

    // One 640 by 480 frame in a single colour; present must take it on the offscreen driver.
    std::vector<uint32_t> frame(640 * 480, 0x336699);
    kSdlBackend.present(frame.data());
    // No key events were queued, so all 256 entries must read 0.
    uint8_t keys[256];
    kSdlBackend.readKeyboard(keys);
    for (uint8_t key : keys)
        EXPECT_EQ(key, 0);

    // The sleep must last at least 250 ms on the backend's own clock, which is longer than the 0.1
    // s short sound.
    const int64_t before = kSdlBackend.nowMs();
    kSdlBackend.sleepMs(250);
    EXPECT_GE(kSdlBackend.nowMs() - before, 250);
    EXPECT_EQ(kSdlBackend.pump(), 0);
    EXPECT_EQ(IsSoundPlaying(shortSound), 0);  // its 0.1 s are over
    EXPECT_EQ(IsSoundPlaying(loop), 1);

    // Raising SIGTERM inside the process goes through the backend's handler. The two nonzero pumps
    // show that the close request survives a pump instead of being used up by the first one.
    std::raise(SIGTERM);  // the handler only asks the game to close
    EXPECT_NE(kSdlBackend.pump(), 0);
    EXPECT_NE(kSdlBackend.pump(), 0);
    kSdlBackend.stop();
}

}  // namespace

// The window is checked for its title, a 640 by 480 size and resizability. Alt+Enter must switch
// desktop fullscreen on and back off, and losing focus must hold pump until focus returns or the
// window closes.
TEST_F(SdlWindow, AltEnterTogglesFullscreenAndAnInactiveWindowHoldsThePump) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ::testing::internal::CaptureStderr();
    int started = kSdlBackend.start("Morvisk");
    std::string message = ::testing::internal::GetCapturedStderr();
    if (started != 0)
        GTEST_SKIP() << "SDL has no offscreen driver here: " << message;
    SDL_Window* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Morvisk");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);

    // Both scancode and keycode are set, with left Alt as the modifier, so the check passes
    // whichever of the two the backend reads.
    auto pressAltEnter = [] {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        event.key.keysym.sym = SDLK_RETURN;
        event.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&event);
    };
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the plain fullscreen bit, so masking with it and
    // comparing to it requires both bits to be set.
    const Uint32 desktop = SDL_WINDOW_FULLSCREEN_DESKTOP;
    pressAltEnter();
    // Toggling fullscreen must not count as a request to close, so pump still returns 0.
    EXPECT_EQ(kSdlBackend.pump(), 0);
    EXPECT_EQ(SDL_GetWindowFlags(window) & desktop, desktop);
    pressAltEnter();
    EXPECT_EQ(kSdlBackend.pump(), 0);
    EXPECT_EQ(SDL_GetWindowFlags(window) & desktop, 0u);

    // Focus lost: the pump waits until the window is active again.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    auto before = std::chrono::steady_clock::now();
    // SDL_PushEvent may be called from another thread; this one brings focus back after 300 ms
    // while the main thread is inside pump.
    std::thread later([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    // Returning 0 means pump resumed on the focus-gained event and did not treat the wait as a
    // close.
    EXPECT_EQ(kSdlBackend.pump(), 0);
    later.join();
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));

    // ... but not if the window is closed meanwhile.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // While the window is inactive, a close event must end the wait and be reported as nonzero,
    // not swallowed.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    });
    EXPECT_NE(kSdlBackend.pump(), 0);
    closer.join();
    kSdlBackend.stop();
}
