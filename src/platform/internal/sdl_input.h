// The SDL window's input: the keyboard with the player's extra keys, the
// pads, and the window's own controls that hold the game (pause and the
// controls card). While the game is held no frame runs, exactly as while the
// window has lost its focus.
#pragma once

#include <SDL_events.h>

#include <cstdint>

#include "platform/internal/overlay.h"

// How long a pad's Start is held to pause.
constexpr int64_t kStartHoldToPauseMs = 1000;

// Reads keys.conf and starts the pads; InputStop closes the pads and puts
// the pause and the card away.
void InputStart();
void InputStop();

// P or Esc pauses and goes on; F1 shows or hides the card; while the card
// shows, any key or pad button (not a lone modifier) puts it away; a pad's
// Start goes on from a pause. The key or button that put the card away or
// ended a pause does not reach the game until it is let go.
void InputHandleEvent(const SDL_Event& event, int64_t nowMs);
// After each round of events: shows a card asked for by the game, and
// pauses when a pad's Start has been held long enough.
void InputTick(int64_t nowMs);

// True while the game is held for a pause or the card.
bool InputHolding();
// What to draw over the held frame.
Overlay InputOverlay();

// keys[k] := 1 for every set-1 key code that a key (with the bindings) or a
// pad holds.
void InputReadKeys(uint8_t keys[256]);
