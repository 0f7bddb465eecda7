// What the window draws over a held frame: the pause notice and the
// controls card. Both go onto a copy of the frame that is shown, never into
// the game's back buffer, so the game's pictures stay as the game drew them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum class Overlay { kNone, kPause, kControlsCard };

// The card's panel (a box from kCardLeft, kCardTop to kCardRight, kCardBottom,
// filled with kCardPanel and ringed by kCardRim) and the dimming of the
// frame under any overlay: every channel is mixed with black at kDimAmount
// of 255.
constexpr int kCardLeft = 16, kCardTop = 16, kCardRight = 624, kCardBottom = 464;
constexpr Colour kCardPanel = 0x1A1430;
constexpr Colour kCardRim = 0xCE8A1E;
constexpr int kDimAmount = 150;

// Draws the overlay over a 640 x 480 XRGB8888 frame (kNone draws nothing).
void DrawOverlay(uint32_t* frame, Overlay overlay);
