// The real game's window: SDL2 video, audio and keyboard.
//
// The game draws into the shared 640 x 480 software back buffer; this file
// opens the window, hands the finished frames (with any overlay drawn over
// them) to sdl_present.cpp, pumps the window's events, reads the keyboard
// and feeds the mixer to the audio device.
#include "platform/internal/audio.h"
#include "platform/internal/audio_stream.h"
#include "platform/internal/backend.h"
#include "platform/internal/core.h"
#include "platform/internal/sdl_display.h"
#include "platform/internal/sdl_input.h"
#include "platform/internal/sdl_present.h"
#include "platform/platform.h"
#include "platform/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kIconResourceId = 101;
constexpr const char* kIconPath = "data/graphic/icon.bmp";
constexpr uint32_t kIconKeyColour = 0x00FF00;  // pure green is see-through
constexpr int kInactiveWaitMs = 100;
constexpr int kAudioBufferFrames = 1024;

SDL_Window* gWindow = nullptr;
SDL_AudioDeviceID gAudioDevice = 0;
bool gAudioTried = false;  // the device opens after the first frame is shown
bool gWindowClosed = false;
bool gWindowActive = true;
// Without an audio device the mixer still runs, paced by the wall clock,
// so that sounds keep reporting that they play for their length.
uint64_t gSilentMixStartMs = 0;
int64_t gSilentFramesMixed = 0;
// The game held by a pause or the controls card: the frame shown last, the
// copy with the overlay over it, and when the sound was stopped.
const uint32_t* gLastShown = nullptr;
std::vector<uint32_t> gHeldFrame;
bool gHeldFrameStale = true;
Overlay gHeldOverlay = Overlay::kNone;
bool gHolding = false;
uint64_t gSoundHeldSinceMs = 0;

volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int) { gStopSignal = 1; }

void InstallStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGHUP, OnStopSignal);  // the terminal closed, the session ended
}

void AudioCallback(void*, Uint8* stream, int bytes) {
    MixerRender(reinterpret_cast<int16_t*>(stream), bytes / int(2 * sizeof(int16_t)));
}

void OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want = {};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kAudioBufferFrames;
    want.callback = AudioCallback;
    // SDL converts for us if the device wants another format.
    gAudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (gAudioDevice != 0) {
        StreamingStart();
        SDL_PauseAudioDevice(gAudioDevice, 0);
    }
}

void AdvanceSilentMixer() {
    if (gAudioDevice != 0 || gHolding)
        return;
    int64_t elapsed = static_cast<int64_t>(SDL_GetTicks64() - gSilentMixStartMs);
    int64_t target = elapsed * kMixRate / 1000;
    while (gSilentFramesMixed < target) {
        int64_t step = std::min<int64_t>(target - gSilentFramesMixed, kMixRate);
        MixerRender(nullptr, static_cast<int>(step));
        gSilentFramesMixed += step;
    }
}

// The icon is a bitmap keyed on pure green, turned into a picture with an
// alpha channel so the window manager shows the key colour as see-through.
void SetIcon() {
    if (PlatformIconResource() != kIconResourceId)
        return;
    SDL_Surface* loaded = SDL_LoadBMP(GameFilePath(kIconPath).c_str());
    if (loaded == nullptr)
        return;
    SDL_Surface* icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (icon == nullptr)
        return;
    SDL_LockSurface(icon);
    for (int y = 0; y < icon->h; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < icon->w; ++x) {
            uint32_t rgb = row[x] & 0xFFFFFFu;
            row[x] = rgb == kIconKeyColour ? rgb : (rgb | 0xFF000000u);
        }
    }
    SDL_UnlockSurface(icon);
    SDL_SetWindowIcon(gWindow, icon);
    SDL_FreeSurface(icon);
}

void ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(gWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    PresentForgetShown();
}

void HandleEvent(const SDL_Event& event) {
    InputHandleEvent(event, static_cast<int64_t>(SDL_GetTicks64()));
    switch (event.type) {
        case SDL_QUIT:
            gWindowClosed = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    gWindowClosed = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    gWindowActive = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    gWindowActive = true;
                    gHeldFrameStale = true;
                    PresentForgetShown();
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    gHeldFrameStale = true;
                    PresentForgetShown();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_RETURN &&
                (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat) {
                ToggleFullscreen();
            }
            break;
        default:
            break;
    }
}

bool ShouldClose() { return gWindowClosed || gStopSignal != 0; }

void CloseWindow() {
    InputStop();
    gLastShown = nullptr;
    gHolding = false;
    if (gAudioDevice != 0)
        SDL_CloseAudioDevice(gAudioDevice);
    gAudioDevice = 0;
    StreamingStop();
    PresentClose();
    if (gWindow)
        SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
    SDL_Quit();
}

bool IsInvisibleDriver(const char* driver) {
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// On X11 and Wayland desktops a display is named in the environment; without
// one, asking SDL would only print the display libraries' own complaints.
// An explicit SDL_VIDEODRIVER (a console, a test) is left to SDL.
const char* MissingDisplay() {
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
    if (std::getenv("SDL_VIDEODRIVER") != nullptr)
        return nullptr;
    auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && value[0] != '\0';
    };
    bool x11 = named("DISPLAY");
    bool wayland = named("WAYLAND_DISPLAY");
    if (!x11 && !wayland)
        return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // Only the kinds of display that are named, so a wrong name fails plainly.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
#endif
    return nullptr;
}

// An empty SDL_VIDEODRIVER= names no driver: it is taken as unset, by us
// and by SDL.
void ForgetEmptyDriverName() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && driver[0] == '\0')
        unsetenv("SDL_VIDEODRIVER");
}

int SdlStart(const char* title) {
    // Our own handlers end the game through the normal shut-down. They are
    // in place before the window shows: whoever sees it may close the game
    // at once, while the renderer is still starting.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    gStopSignal = 0;
    InstallStopSignals();
    ForgetEmptyDriverName();
    if (const char* why = MissingDisplay()) {
        std::fprintf(stderr, "morvisk: cannot open a window: %s\n", why);
        return -1;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "morvisk: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return -1;
    }
    // Left to itself SDL falls back to a window that nobody can see.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr &&
        IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr, "morvisk: cannot open a window: no display found\n");
        SDL_Quit();
        return -1;
    }
    gWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                               kScreenHeight, SDL_WINDOW_RESIZABLE);
    if (gWindow == nullptr || !PresentOpen(gWindow)) {
        std::fprintf(stderr, "morvisk: cannot open a window: %s\n", SDL_GetError());
        CloseWindow();
        return -1;
    }
    SetIcon();
    WatchForLostDisplay(SDL_GetCurrentVideoDriver());
    // The game reads keys, never text: an input method must not take them.
    SDL_StopTextInput();
    gWindowClosed = false;
    gWindowActive = true;
    gAudioTried = false;
    gSilentMixStartMs = SDL_GetTicks64();
    gSilentFramesMixed = 0;
    InputStart();
    return 0;
}

void SdlStop() { CloseWindow(); }

void SdlSetTitle(const char* title) {
    if (gWindow)
        SDL_SetWindowTitle(gWindow, title);
}

void PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    InputTick(static_cast<int64_t>(SDL_GetTicks64()));
}

void ShowPixels(const uint32_t* pixels);

// A pause or the card stops the sound where it is, the silent mixer's clock
// included, and goes on from there.
void HoldSound(bool hold) {
    if (hold == gHolding)
        return;
    gHolding = hold;
    if (gAudioDevice != 0)
        SDL_PauseAudioDevice(gAudioDevice, hold ? 1 : 0);
    if (hold)
        gSoundHeldSinceMs = SDL_GetTicks64();
    else
        gSilentMixStartMs += SDL_GetTicks64() - gSoundHeldSinceMs;
}

// The frame shown last, dimmed, with the pause notice or the card over it;
// drawn again only when it changes or the window needs it.
void ShowHeldFrame() {
    const Overlay overlay = InputOverlay();
    if (overlay == gHeldOverlay && !gHeldFrameStale)
        return;
    if (gLastShown != nullptr)
        gHeldFrame.assign(gLastShown, gLastShown + kScreenWidth * kScreenHeight);
    else
        gHeldFrame.assign(kScreenWidth * kScreenHeight, 0);
    DrawOverlay(gHeldFrame.data(), overlay);
    ShowPixels(gHeldFrame.data());
    gHeldOverlay = overlay;
    gHeldFrameStale = false;
}

int SdlPump() {
    PollEvents();
    // An inactive window, a pause or the controls card holds the game here
    // until it can go on.
    while (!ShouldClose() && ((!gWindowActive && !PlatformRunsWhileInactive()) || InputHolding())) {
        HoldSound(InputHolding());
        if (InputHolding())
            ShowHeldFrame();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kInactiveWaitMs))
            HandleEvent(event);
        PollEvents();
        AdvanceSilentMixer();
    }
    HoldSound(false);
    gHeldFrameStale = true;
    AdvanceSilentMixer();
    return ShouldClose() ? 1 : 0;
}

void SdlPresent(const uint32_t* pixels) {
    gLastShown = pixels;
    ShowPixels(pixels);
    // The first frame does not wait for the sound system; until the device
    // is open the mixer runs on the wall clock, silent.
    if (!gAudioTried) {
        gAudioTried = true;
        AdvanceSilentMixer();
        OpenAudio();
    }
}

void ShowPixels(const uint32_t* pixels) { PresentToWindow(pixels); }

void SdlReadKeyboard(uint8_t keys[256]) { InputReadKeys(keys); }

int64_t SdlNowMs() { return static_cast<int64_t>(SDL_GetTicks64()); }

void SdlSleepMs(int ms) {
    if (ms > 0)
        SDL_Delay(static_cast<Uint32>(ms));
}

}  // namespace

const PlatformBackend kSdlBackend = {
    "sdl",      SdlStart,        SdlStop,  SdlSetTitle, SdlPump,
    SdlPresent, SdlReadKeyboard, SdlNowMs, SdlSleepMs,
};

void SdlSelect() { gBackend = &kSdlBackend; }

std::string SdlExecutableFolder() {
    char* base = SDL_GetBasePath();  // works before SDL_Init
    if (base == nullptr)
        return "";
    std::string folder = base;
    SDL_free(base);
    return folder;
}
