// How the SDL window shows finished frames: through the window's own
// surface (plain memory that X shows by shared memory, no OpenGL at all) or
// through SDL's accelerated renderer (a texture on the GPU).
#pragma once

#include <cstdint>

#include "platform/sdl_host.h"

struct SDL_Window;

// The renderer the player asked for (SdlSetRenderer); auto until then.
SdlRenderer PresentChoice();

// Prepares the window for presenting; false (with SDL's error set) when the
// chosen way cannot work at all. Call once the window exists.
bool PresentOpen(SDL_Window* window);
void PresentClose();

// Shows one finished 640 x 480 XRGB8888 frame, scaled to the window with
// nearest pixels and black bars. Anything drawn over the game's frame (cards,
// overlays) must already be in it. The back buffer is not sent again while
// the window shows it unchanged.
void PresentToWindow(const uint32_t* frame);
// The window may have lost what it showed (uncovered, resized, restored):
// the next frame is sent whatever it is.
void PresentForgetShown();

// Whether presenting goes through the accelerated renderer right now.
bool PresentUsesRenderer();

// Where a 640 x 480 frame lands in a window of the given size: the largest
// rectangle of the frame's shape that fits, centred.
struct FrameFit {
    int x, y, width, height;
};
FrameFit FitFrame(int windowWidth, int windowHeight);

// Nearest-pixel scaling of a 640 x 480 frame into fit's rectangle of a
// 32-bit target (pitch in bytes). Whole-number scales take a fast path; the
// pixels are the same either way.
void ScaleFrame(const uint32_t* frame, uint32_t* target, int pitch, const FrameFit& fit);

// Whether a GL renderer of this name draws on the CPU (Mesa's llvmpipe,
// softpipe, swrast, and the like).
bool IsSoftwareGlRenderer(const char* name);
