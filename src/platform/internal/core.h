// What the shared platform modules (state, drawing, images, text, files,
// loading, headless) tell each other. Nothing here is for the game.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// ---- Platform state (platform_state.cpp) -----------------------------------
// The icon resource number given by SetWindowIconResource (0 if none);
// the SDL window reads it when it opens.
int PlatformIconResource();
// The window title as last set (empty if never).
const char* PlatformWindowTitle();
// Window mode, log flag, icon, title, background colour, debug text and the
// started flag back to their program-start values.
void PlatformStateReset();
// Whether the game has asked for the controls card since the last call.
bool TakeControlsCardRequest();
// Whether an inactive window goes on running the game (SetRunWhileInactive).
bool PlatformRunsWhileInactive();
// Runs the handler given to SetForcedExitHandler, at most once. For a
// backend that must end the process now (its display is gone).
void RunForcedExitHandler();

// ---- Drawing (render.cpp) --------------------------------------------------
// The back buffer that every drawing call writes to: 640 x 480 XRGB8888,
// rows top to bottom, no padding. For writing: the frame after this one is
// drawn in full, as nothing tells what the caller changed.
uint32_t* BackBufferPixels();
// The back buffer with every drawing call so far carried out, for reading.
const uint32_t* FinishedBackBuffer();
// Goes up whenever the back buffer's pixels may have changed: a window that
// showed the buffer at one edition need not show it again at the same one.
uint64_t BackBufferEdition();
// The drawing calls remember the pictures and masks they drew from, to see
// whether a frame repeats the last: call this before any of them is freed.
void ForgetDrawSources();
// DrawMask into the back buffer, as a noted drawing call: the mask must
// stay as it is until ForgetDrawSources.
void DrawMaskOnBackBuffer(int x, int y, const uint8_t* mask, int width, int height, Colour colour,
                          int opacity);
// Fills the back buffer with one colour (ClearBackBuffer); carried out
// lazily, skipped when an opaque picture covers the screen first, and not
// at all while the frame's drawing repeats the last frame's.
void ClearBackBufferTo(Colour colour);
// The opacity that SetBlending asks for: 255 opaque, 0 invisible.
int DrawOpacity();
// Mixes src over dst with opacity 0..255, per channel, rounded to nearest:
// (src * a + dst * (255 - a) + 127) / 255. Opacity 255 gives src exactly.
inline uint32_t BlendPixel(uint32_t dst, uint32_t src, int opacity) {
    if (opacity >= 255)
        return src & 0xffffffu;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t s = (src >> shift) & 0xffu;
        uint32_t d = (dst >> shift) & 0xffu;
        uint32_t m = (s * uint32_t(opacity) + d * uint32_t(255 - opacity) + 127u) / 255u;
        out |= m << shift;
    }
    return out;
}
// Draws a coverage mask (one byte per pixel, nonzero = ink) with its top-left
// at (x, y) into a 640 x 480 target, clipped, in one colour and opacity.
void DrawMask(uint32_t* target, int x, int y, const uint8_t* mask, int width, int height,
              Colour colour, int opacity);
// Blending back to opaque and the back buffer back to black.
void RenderReset();

// ---- Images (images.cpp) ---------------------------------------------------
// One stretch of pixels in a picture row that do not have the colour key:
// columns [start, end).
struct OpaqueRun {
    int32_t start;
    int32_t end;
};
// A finished image: its pixels (XRGB8888), per pixel 1 where the pixel had
// the colour key when it was loaded, and the same knowledge as runs: row r
// owns runs[rowRuns[r]] .. runs[rowRuns[r + 1] - 1], left to right. The runs
// are worked out once at load, so keyed drawing copies whole stretches
// instead of testing every pixel.
struct ImageView {
    const uint32_t* pixels;
    const uint8_t* keyed;
    const OpaqueRun* runs;
    const uint32_t* rowRuns;  // height + 1 entries
    int width;
    int height;
    bool fullyOpaque;  // no pixel has the key
};
// True, with the view filled in, when the handle is an image that has
// finished loading successfully.
bool ImageReady(int handle, ImageView* view);
// 1 while the image is loading, 0 once done (loaded or failed), -1 for a
// number that is no image handle.
int ImageStillLoading(int handle);
// Frees every image; the colour key back to black. Call with the loader idle.
void ImagesReset();

// ---- Text (text.cpp) -------------------------------------------------------
// Draws the debug text (lines split at '\n') from the top-left of a 640 x 480
// frame: white with a black one-pixel edge, always opaque.
void DrawDebugText(uint32_t* frame, const std::string& text);
// Where the face is read from (default "data/font/DotGothic16-Regular.ttf",
// relative to the working directory); closes the open fonts. For tests and
// tools that run outside the game folder.
void TextSetFontFile(const std::string& path);
// Closes every font and empties the cache of drawn strings; SDL_ttf is shut.
void TextReset();
// A line of the window's own overlays (pause, controls card), apart from the
// game's fonts: UTF-8 in the face at `size` pixels, opaque, its top-left at
// (x, y) as for PrintText, with a one-pixel edge when one is given. Both
// return the line's width in pixels (0 without the face file).
int DrawOverlayText(uint32_t* frame, int x, int y, int size, const char* text, Colour ink,
                    const Colour* edge);
int OverlayTextWidth(int size, const char* text);

// ---- Files (files.cpp) -----------------------------------------------------
void FilesReset();  // closes every open file

// ---- Data folder (data_folder.cpp) -----------------------------------------
// The path to open for a file the game named: "data/..." moves into the
// folder given to SetDataFolder; anything else stays as it is.
std::string GameFilePath(const char* path);

// ---- Headless platform (headless.cpp) --------------------------------------
// Keys, close request, clock, hooks back to program-start values.
void HeadlessReset();
