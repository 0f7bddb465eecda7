// The SDL window's keyboard: SDL scancodes to the set-1 key codes that the
// game reads (A 30, SPACE 57, UP 200, ...).
#pragma once

#include <cstdint>

struct ScancodeKey {
    int scancode;  // SDL_Scancode
    uint8_t key;   // set-1 key code
};

// One entry per key of a standard PC keyboard (and the Japanese extras).
extern const ScancodeKey kScancodeKeys[];
extern const int kScancodeKeyCount;

// keys[k] := 1 for every mapped key that is down in SDL's keyboard state
// (state[scancode] nonzero), 0 for all others.
void MapKeyboardState(const uint8_t* state, int stateSize, uint8_t keys[256]);
