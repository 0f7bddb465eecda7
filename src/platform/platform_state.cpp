// Window settings, start and stop, the frame loop's calls and the debug text.
// The backend (SDL window or headless) only opens, pumps and shows; every
// setting and the composition of the shown frame live here.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal/backend.h"
#include "platform/internal/core.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

const PlatformBackend* gBackend = &kHeadlessBackend;

namespace {

int windowed = 1;
int kitLogEnabled = 0;
int iconResource = 0;
std::string windowTitle;
Colour windowBackground = 0;  // black until the game says otherwise
bool started = false;
std::string debugText;             // everything printed since the last clear
std::vector<uint32_t> shownFrame;  // back buffer + debug text, as presented
bool controlsCardAsked = false;    // the window has yet to show the card
bool runWhileInactive = false;
void (*forcedExitHandler)() = nullptr;

}  // namespace

int PlatformIconResource() { return iconResource; }
const char* PlatformWindowTitle() { return windowTitle.c_str(); }

void PlatformStateReset() {
    windowed = 1;
    kitLogEnabled = 0;
    iconResource = 0;
    windowTitle.clear();
    windowBackground = 0;
    started = false;
    debugText.clear();
    shownFrame.clear();
    shownFrame.shrink_to_fit();
    controlsCardAsked = false;
    runWhileInactive = false;
    forcedExitHandler = nullptr;
    gBackend = &kHeadlessBackend;
}

void SetForcedExitHandler(void (*handler)()) { forcedExitHandler = handler; }

void RunForcedExitHandler() {
    void (*handler)() = forcedExitHandler;
    forcedExitHandler = nullptr;  // runs once, even if the handler fails again
    if (handler)
        handler();
}

int ChangeWindowMode(int windowedMode) {
    // Only the window is supported; full screen is remembered and ignored.
    windowed = windowedMode;
    return 0;
}

int SetKitLogEnabled(int enabled) {
    // No log file is ever written; the flag is kept for completeness.
    kitLogEnabled = enabled;
    return 0;
}

int SetWindowIconResource(int id) {
    iconResource = id;
    return 0;
}

int StartPlatform() {
    if (started)
        return 0;
    TreatFileSizeLimitAsWriteError();
    if (gBackend->start(windowTitle.c_str()) != 0)
        return -1;
    started = true;
    return 0;
}

int StopPlatform() {
    // The loader may still be decoding into the image table: stop it first.
    LoaderShutdown();
    if (started)
        gBackend->stop();
    started = false;
    TextReset();
    return 0;
}

int SetWindowBackground(int r, int g, int b) {
    windowBackground = MakeColour(r, g, b);
    return 0;
}

int ClearBackBuffer() {
    ClearBackBufferTo(windowBackground);
    return 0;
}

int SelectBackBuffer(int screen) {
    // All drawing goes to the one back buffer; -2 is the only screen.
    return screen == -2 ? 0 : -1;
}

int SetWindowTitle(const char* title) {
    windowTitle = title ? title : "";
    if (started)
        gBackend->setTitle(windowTitle.c_str());
    return 0;
}

int PumpMessages() { return gBackend->pump() ? -1 : 0; }

int ClearDebugText() {
    debugText.clear();
    return 0;
}

int PrintDebugText(const char* text) {
    if (text)
        debugText += text;
    return 0;
}

int PresentFrame() {
    const uint32_t* back = FinishedBackBuffer();
    if (debugText.empty()) {
        gBackend->present(back);
        return 0;
    }
    // The debug text goes over a copy: the back buffer keeps the game's
    // drawing untouched.
    shownFrame.assign(back, back + kScreenWidth * kScreenHeight);
    DrawDebugText(shownFrame.data(), debugText);
    gBackend->present(shownFrame.data());
    return 0;
}

Colour MakeColour(int r, int g, int b) {
    auto channel = [](int v) -> Colour { return Colour(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

int ShowControlsCard() {
    controlsCardAsked = true;
    return 0;
}

int SetRunWhileInactive(int on) {
    runWhileInactive = on != 0;
    return 0;
}

bool PlatformRunsWhileInactive() { return runWhileInactive; }

bool TakeControlsCardRequest() {
    const bool asked = controlsCardAsked;
    controlsCardAsked = false;
    return asked;
}
