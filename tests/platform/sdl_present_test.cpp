// Presenting in the SDL window: where the frame lands, its nearest-pixel
// scaling (fast whole-number path and any other scale alike), the choice of
// renderer, and the window surface path on SDL's offscreen driver.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/internal/backend.h"
#include "platform/internal/core.h"
#include "platform/internal/sdl_present.h"
#include "platform/platform.h"

namespace {

// The multiplier is odd, so the low 24 bits of the product differ for every index below 2^24 and
// every frame pixel gets its own value, with the top byte left 0.
std::vector<uint32_t> DistinctFrame() {
    std::vector<uint32_t> frame(size_t(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint32_t(i * 2654435761u) & 0xffffffu;
    return frame;
}

// The fit is the largest frame of the screen's shape in the window, rounded down, with the spare
// width or height split evenly; at 1920x1080 the width is 1080*4/3 = 1440 and x = (1920-1440)/2 =
// 240, and a 3x2 window gives 2x2 because each side is rounded down.
TEST(FitFrame, KeepsTheShapeAndCentres) {
    const struct {
        int windowWidth, windowHeight;
        FrameFit fit;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1024, 768, {0, 0, 1024, 768}},
        {800, 800, {0, 100, 800, 600}},
        {641, 480, {0, 0, 640, 480}},
        {3, 2, {0, 0, 2, 2}},
        {0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowWidth << "x" << c.windowHeight);
        const FrameFit fit = FitFrame(c.windowWidth, c.windowHeight);
        EXPECT_EQ(fit.x, c.fit.x);
        EXPECT_EQ(fit.y, c.fit.y);
        EXPECT_EQ(fit.width, c.fit.width);
        EXPECT_EQ(fit.height, c.fit.height);
    }
}

// The window sizes cover an exact fit, whole-number scales, a letterbox and scales that are not
// whole numbers, such as 700x500 and 321x240.
TEST(ScaleFrame, EveryWindowPixelIsTheNearestFramePixelAndTheBarsAreLeftAlone) {
    const std::vector<uint32_t> frame = DistinctFrame();
    constexpr uint32_t kUntouched = 0xdeadbeef;
    const struct {
        int windowWidth, windowHeight;
    } windows[] = {{640, 480}, {1280, 960}, {1920, 1440}, {1920, 1080},
                   {800, 600}, {321, 240},  {700, 500}};
    for (const auto& w : windows) {
        SCOPED_TRACE(::testing::Message() << w.windowWidth << "x" << w.windowHeight);
        // The three spare pixels per row stay kUntouched only if ScaleFrame steps rows by the
        // pitch it is given, not by the window width.
        const int pitchPixels = w.windowWidth + 3;  // rows padded, as surfaces may be
        std::vector<uint32_t> target(size_t(pitchPixels) * w.windowHeight, kUntouched);
        const FrameFit fit = FitFrame(w.windowWidth, w.windowHeight);
        // The pitch is given in bytes, four per pixel.
        ScaleFrame(frame.data(), target.data(), pitchPixels * 4, fit);
        int wrong = 0;
        for (int y = 0; y < w.windowHeight; ++y) {
            // The loop runs to the pitch, not the window width, so a write into the row padding
            // also counts as wrong.
            for (int x = 0; x < pitchPixels; ++x) {
                const bool inside =
                    x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
                uint32_t expected = kUntouched;
                if (inside) {
                    // The expected source pixel is the floor of the scaled offset; at a 2x fit,
                    // window columns 0 and 1 both take frame column 0.
                    const int64_t fx = int64_t(x - fit.x) * kScreenWidth / fit.width;
                    const int64_t fy = int64_t(y - fit.y) * kScreenHeight / fit.height;
                    expected = frame[size_t(fy) * kScreenWidth + size_t(fx)];
                }
                // Mismatches are counted instead of asserted one by one, so a bad scale fails
                // once, not for every pixel.
                wrong += target[size_t(y) * pitchPixels + x] != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Only the exact lower-case names parse; "GPU", an empty name and null are refused, and the
// renderer is checked only when the name was accepted.
TEST(RendererChoice, NamesAndSoftwareDrivers) {
    const struct {
        const char* name;
        bool valid;
        SdlRenderer renderer;
    } names[] = {{"auto", true, SdlRenderer::Auto}, {"software", true, SdlRenderer::Software},
                 {"gpu", true, SdlRenderer::Gpu},   {"GPU", false, SdlRenderer::Auto},
                 {"", false, SdlRenderer::Auto},    {nullptr, false, SdlRenderer::Auto}};
    for (const auto& n : names) {
        SdlRenderer renderer = SdlRenderer::Auto;
        EXPECT_EQ(SdlParseRenderer(n.name, &renderer), n.valid) << (n.name ? n.name : "null");
        if (n.valid) {
            EXPECT_EQ(renderer, n.renderer);
        }
    }
    // The cases show that a renderer name which merely mentions LLVM is not taken for a software
    // one.
    const struct {
        const char* name;
        bool software;
    } drivers[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                   {"softpipe", true},
                   {"Mesa DRI swrast", true},
                   {"Software Rasterizer", true},
                   {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                   {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                   {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false}};
    for (const auto& d : drivers)
        EXPECT_EQ(IsSoftwareGlRenderer(d.name), d.software) << d.name;
}

class SdlPresent : public ::testing::Test {
protected:
    // The renderer choice is put back to Auto so the next test starts from the default.
    void TearDown() override {
        for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_RENDER_DRIVER"})
            unsetenv(name);
        SdlSetRenderer(SdlRenderer::Auto);
    }
    // The environment makes SDL use its offscreen video driver, an audio driver that does not
    // exist and the software render driver; stderr from start is kept in message to explain a
    // skip, and true means start returned 0.
    bool Start(SdlRenderer renderer) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "no-such-audio", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        SdlSetRenderer(renderer);
        ::testing::internal::CaptureStderr();
        const int started = kSdlBackend.start("Morvisk");
        message = ::testing::internal::GetCapturedStderr();
        return started == 0;
    }
    std::string message;
};

// Returns the first window SDL knows among ids 1 to 63, or null when none is open.
SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 64; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    }
    return nullptr;
}

TEST_F(SdlPresent, SoftwareShowsTheFrameInTheWindowSurfaceBeforeAndAfterFullScreen) {
    if (!Start(SdlRenderer::Auto))
        GTEST_SKIP() << "SDL has no offscreen driver here: " << message;
    SDL_Window* window = TheWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<uint32_t> frame = DistinctFrame();
    kSdlBackend.present(frame.data());
    // With Auto and the software render driver, the frame goes to the window surface, not to a
    // renderer.
    EXPECT_FALSE(PresentUsesRenderer());
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // A surface as wide as the frame means a 1:1 copy, so each pixel is compared directly,
    // ignoring the top byte.
    ASSERT_EQ(surface->w, kScreenWidth);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                            y * surface->pitch);
        for (int x = 0; x < kScreenWidth; ++x)
            wrong += (row[x] & 0xffffffu) != frame[size_t(y) * kScreenWidth + size_t(x)];
    }
    EXPECT_EQ(wrong, 0);

    // Alt+Enter: the frame fills the new surface's middle, the bars are black.
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
    // The pump handles the queued Alt+Enter; the surface is then fetched again because SDL
    // replaces it when the window's size changes.
    EXPECT_EQ(kSdlBackend.pump(), 0);
    kSdlBackend.present(frame.data());
    surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    const FrameFit fit = FitFrame(surface->w, surface->h);
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                 y * surface->pitch)[x] &
               0xffffffu;
    };
    // With nearest-pixel scaling, the fit's top-left and bottom-right pixels must hold the frame's
    // first and last pixels.
    EXPECT_EQ(at(fit.x, fit.y), frame[0]);
    EXPECT_EQ(at(fit.x + fit.width - 1, fit.y + fit.height - 1), frame.back());
    // Bars exist only when the fit leaves space on that side, so each is checked only then.
    if (fit.x > 0) {
        EXPECT_EQ(at(fit.x - 1, fit.y), 0u);
    }
    if (fit.y > 0) {
        EXPECT_EQ(at(fit.x, fit.y - 1), 0u);
    }
    kSdlBackend.stop();
}

// The back buffer unchanged since the window showed it is not sent again,
// until the window says it lost its picture; a changed one is sent at once.
TEST_F(SdlPresent, TheBackBufferIsSentOnlyWhenItChangedOrTheWindowLostIt) {
    if (!Start(SdlRenderer::Auto))
        GTEST_SKIP() << "SDL has no offscreen driver here: " << message;
    SDL_Window* window = TheWindow();
    ASSERT_NE(window, nullptr);
    // Each draw clears the back buffer, paints a 64x64 box at the origin and presents the finished
    // buffer, so the surface's first pixel shows the box colour.
    auto drawFrame = [](Colour colour) {
        ClearBackBuffer();
        PaintBox(0, 0, 64, 64, colour, 1);
        kSdlBackend.present(FinishedBackBuffer());
    };
    auto corner = [&] {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        return surface ? *static_cast<uint32_t*>(surface->pixels) & 0xffffffu : 0u;
    };
    // Writing a marker straight into the surface shows whether the next present overwrote it.
    auto scribble = [&] {
        *static_cast<uint32_t*>(SDL_GetWindowSurface(window)->pixels) = 0x123456;
    };
    drawFrame(0xc08040);
    EXPECT_EQ(corner(), 0xc08040u);
    scribble();
    drawFrame(0xc08040);
    EXPECT_EQ(corner(), 0x123456u) << "the same frame was sent again";

    // An exposure event tells the backend that the window lost its picture, so the next unchanged
    // frame must be sent again.
    SDL_Event exposed = {};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&exposed);
    EXPECT_EQ(kSdlBackend.pump(), 0);
    drawFrame(0xc08040);
    EXPECT_EQ(corner(), 0xc08040u) << "an uncovered window got no frame";

    scribble();
    drawFrame(0x4080c0);
    EXPECT_EQ(corner(), 0x4080c0u) << "a changed frame was not sent";
    kSdlBackend.stop();
}

TEST_F(SdlPresent, GpuChoiceUsesTheRendererFromTheStart) {
#if defined(__SANITIZE_ADDRESS__)
    // The system's GL libraries, loaded for the renderer and unloaded at its
    // end, keep allocations that the leak checker can report but never name.
    __lsan::ScopedDisabler glAllocationsAreTheSystems;
#endif
    // Asking for the GPU renderer makes even the first present go through a renderer; without one,
    // the test is skipped.
    if (!Start(SdlRenderer::Gpu))
        GTEST_SKIP() << "no renderer on the offscreen driver here: " << message;
    const std::vector<uint32_t> frame = DistinctFrame();
    kSdlBackend.present(frame.data());
    EXPECT_TRUE(PresentUsesRenderer());
    kSdlBackend.stop();
}

}  // namespace
