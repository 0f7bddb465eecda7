// Presenting in the SDL window. Two ways, chosen by what the machine has:
//
// - The window surface: the frame is scaled on the CPU into the window's
//   own memory, which X shows through shared memory. No OpenGL library is
//   ever loaded, so on a machine without a GPU this costs next to nothing
//   (Mesa's software OpenGL would map LLVM and burn a core's tenth a frame).
// - SDL's accelerated renderer: a streaming texture drawn by the GPU, worth
//   it only when a real GPU does the scaling of a large window.
//
// Auto starts on the window surface (the window opens at the frame's own
// size, so nothing is scaled) and moves to the renderer for good the first
// time the window is scaled, if OpenGL there runs on a real GPU.
#include "platform/internal/sdl_present.h"

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/internal/core.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kBarColour = 0x000000;
constexpr int kGlRendererName = 0x1F01;  // GL_RENDERER

SdlRenderer choice = SdlRenderer::Auto;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* frameTexture = nullptr;
bool gpuProbed = false;
// The surface size that the bars were last painted for.
int surfaceWidth = 0;
int surfaceHeight = 0;
// What the window shows: the back buffer at an edition, in a window of a
// size; or something else (an overlay, nothing yet, a picture lost).
bool showsBackBuffer = false;
uint64_t shownEdition = 0;
int shownWidth = 0;
int shownHeight = 0;
// MORVISK_FRAME_LOG: one line per present, for bench/realtime.sh.
std::FILE* frameLog = nullptr;
// The log is written out at once while loads are pending (the bench waits
// for the first line with none), then once a second: a write per frame
// would cost more than some frames do.
constexpr int kFrameLogFlushLines = 60;
int frameLogLines = 0;
int frameLogPending = -1;

// The system's OpenGL driver (Mesa's, say) keeps a few blocks for as long
// as it is loaded, and SDL unloads it before the process ends; the leak
// checker of a sanitizer build then finds blocks that it cannot name, nor a
// suppression match, since their library is gone. What is allocated while
// SDL starts OpenGL or draws through it is not checked; all else still is.
struct SystemGlAllocations {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler notChecked;
#endif
};

bool OpenRenderer() {
    [[maybe_unused]] const SystemGlAllocations driver;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr)
        return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
    frameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (frameTexture == nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        return false;
    }
    return true;
}

// Whether OpenGL here runs on a GPU. A machine with no GPU device node needs
// no asking; otherwise a hidden window with a context tells the driver's
// name. Asked once, and only when a scaled window makes it matter.
bool HasHardwareGl() {
    if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE"); forced && *forced == '1')
        return false;
#if defined(__linux__)
    std::error_code error;
    if (!std::filesystem::is_directory("/dev/dri", error))
        return false;
#endif
    [[maybe_unused]] const SystemGlAllocations driver;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr)
        return false;
    bool hardware = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(kGlRendererName) : nullptr;
        hardware = name != nullptr && !IsSoftwareGlRenderer(reinterpret_cast<const char*>(name));
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return hardware;
}

void PaintBars(SDL_Surface* surface) {
    SDL_FillRect(surface, nullptr, kBarColour);
    surfaceWidth = surface->w;
    surfaceHeight = surface->h;
}

// False when nothing could be shown.
bool PresentBySurface(const uint32_t* frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr)
        return false;
    if (surface->w != surfaceWidth || surface->h != surfaceHeight)
        PaintBars(surface);
    const FrameFit fit = FitFrame(surface->w, surface->h);
    if (fit.width <= 0 || fit.height <= 0)
        return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    if (surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
        surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF) {
        ScaleFrame(frame, static_cast<uint32_t*>(surface->pixels), surface->pitch, fit);
    } else {
        // Some other pixel layout: SDL converts and stretches (nearest).
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(frame), kScreenWidth, kScreenHeight, 32,
            kScreenWidth * int(sizeof(uint32_t)), SDL_PIXELFORMAT_XRGB8888);
        if (source != nullptr) {
            SDL_Rect to = {fit.x, fit.y, fit.width, fit.height};
            SDL_BlitScaled(source, nullptr, surface, &to);
            SDL_FreeSurface(source);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurface(window) == 0;
}

bool PresentByRenderer(const uint32_t* frame) {
    [[maybe_unused]] const SystemGlAllocations driver;
    SDL_UpdateTexture(frameTexture, nullptr, frame, kScreenWidth * int(sizeof(uint32_t)));
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, frameTexture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    return true;
}

// Auto: the first scaled frame decides, once, whether the GPU takes over.
void ReconsiderRenderer() {
    if (choice != SdlRenderer::Auto || renderer != nullptr || gpuProbed)
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width == kScreenWidth && height == kScreenHeight)
        return;
    gpuProbed = true;
    if (HasHardwareGl() && !OpenRenderer())
        SDL_ClearError();
    surfaceWidth = surfaceHeight = 0;
    showsBackBuffer = false;
}

// Whether the window shows this frame already: the back buffer, unchanged
// since it was shown, in a window of the same size. The title, the menus
// and the still pictures are the same frame sixty times a second; not
// sending it again saves a copy of the whole frame and a round trip to the
// display each time.
bool AlreadyShown(const uint32_t* frame, int width, int height) {
    return showsBackBuffer && frame == FinishedBackBuffer() &&
           shownEdition == BackBufferEdition() && width == shownWidth && height == shownHeight;
}

void LogPresent() {
    if (frameLog == nullptr)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int pending = LoaderPendingCount();
    std::fprintf(
        frameLog, "%lld %d\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
        pending);
    if (pending != 0 || pending != frameLogPending || ++frameLogLines >= kFrameLogFlushLines) {
        std::fflush(frameLog);
        frameLogLines = 0;
    }
    frameLogPending = pending;
}

}  // namespace

SdlRenderer PresentChoice() { return choice; }
void SdlSetRenderer(SdlRenderer renderer) { choice = renderer; }

bool SdlParseRenderer(const char* name, SdlRenderer* renderer) {
    if (name == nullptr)
        return false;
    const struct {
        const char* name;
        SdlRenderer renderer;
    } kNames[] = {{"auto", SdlRenderer::Auto},
                  {"software", SdlRenderer::Software},
                  {"gpu", SdlRenderer::Gpu}};
    for (const auto& entry : kNames) {
        if (std::strcmp(name, entry.name) == 0) {
            *renderer = entry.renderer;
            return true;
        }
    }
    return false;
}

bool IsSoftwareGlRenderer(const char* name) {
    std::string lower = name ? name : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software"}) {
        if (lower.find(software) != std::string::npos)
            return true;
    }
    return false;
}

FrameFit FitFrame(int windowWidth, int windowHeight) {
    FrameFit fit = {0, 0, 0, 0};
    if (windowWidth <= 0 || windowHeight <= 0)
        return fit;
    // Widths and heights in 4:3 steps, so the shape is kept exactly.
    const int64_t step = std::min<int64_t>(int64_t(windowWidth) * kScreenHeight,
                                           int64_t(windowHeight) * kScreenWidth);
    fit.width = int(step / kScreenHeight);
    fit.height = int(step / kScreenWidth);
    fit.x = (windowWidth - fit.width) / 2;
    fit.y = (windowHeight - fit.height) / 2;
    return fit;
}

void ScaleFrame(const uint32_t* frame, uint32_t* target, int pitch, const FrameFit& fit) {
    auto rowAt = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) +
                                           int64_t(fit.y + y) * pitch) +
               fit.x;
    };
    const size_t rowBytes = size_t(fit.width) * sizeof(uint32_t);
    const int factor = fit.width / kScreenWidth;
    if (factor >= 1 && fit.width == factor * kScreenWidth && fit.height == factor * kScreenHeight) {
        // Whole-number scale: each frame row widened once, then copied.
        for (int y = 0; y < kScreenHeight; ++y) {
            const uint32_t* src = frame + y * kScreenWidth;
            uint32_t* first = rowAt(y * factor);
            if (factor == 1) {
                std::memcpy(first, src, rowBytes);
            } else {
                for (int x = 0; x < kScreenWidth; ++x)
                    std::fill_n(first + x * factor, factor, src[x]);
            }
            for (int copy = 1; copy < factor; ++copy)
                std::memcpy(rowAt(y * factor + copy), first, rowBytes);
        }
        return;
    }
    // Any other scale: the frame column of each window column, worked out
    // once; window rows that show the same frame row are copies.
    static int32_t columnOf[16384];
    const int width = std::min(fit.width, int(std::size(columnOf)));
    for (int x = 0; x < width; ++x)
        columnOf[x] = int32_t(int64_t(x) * kScreenWidth / fit.width);
    int shownRow = -1;
    for (int y = 0; y < fit.height; ++y) {
        const int row = int(int64_t(y) * kScreenHeight / fit.height);
        uint32_t* dst = rowAt(y);
        if (row == shownRow) {
            std::memcpy(dst, rowAt(y - 1), size_t(width) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* src = frame + row * kScreenWidth;
        for (int x = 0; x < width; ++x)
            dst[x] = src[columnOf[x]];
        shownRow = row;
    }
}

bool PresentOpen(SDL_Window* opened) {
    window = opened;
    gpuProbed = false;
    surfaceWidth = surfaceHeight = 0;
    showsBackBuffer = false;
    if (const char* path = std::getenv("MORVISK_FRAME_LOG"); path && *path)
        frameLog = std::fopen(path, "w");
    frameLogLines = 0;
    frameLogPending = -1;
    if (choice == SdlRenderer::Gpu)
        return OpenRenderer();
    // SDL would otherwise back the window surface with an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_GetWindowSurface(window) != nullptr;
}

void PresentClose() {
    if (frameTexture)
        SDL_DestroyTexture(frameTexture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    frameTexture = nullptr;
    renderer = nullptr;
    window = nullptr;
    showsBackBuffer = false;
    if (frameLog)
        std::fclose(frameLog);
    frameLog = nullptr;
}

bool PresentUsesRenderer() { return renderer != nullptr; }

void PresentToWindow(const uint32_t* frame) {
    if (window == nullptr)
        return;
    ReconsiderRenderer();
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (!AlreadyShown(frame, width, height)) {
        const bool shown = renderer != nullptr ? PresentByRenderer(frame) : PresentBySurface(frame);
        showsBackBuffer = shown && frame == FinishedBackBuffer();
        shownEdition = BackBufferEdition();
        shownWidth = width;
        shownHeight = height;
    }
    LogPresent();
}

void PresentForgetShown() { showsBackBuffer = false; }
