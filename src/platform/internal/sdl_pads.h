// Game pads (SDL's GameController API): up to two, plugged in and out at
// any time. Pad 1 drives player 1 and pad 2 player 2; every control becomes
// one of the game's own keys, so the game sees nothing it would not see from
// a keyboard.
//
//   control                      pad 1   pad 2
//   d-pad / left stick left      A       J
//   d-pad / left stick right     D       L
//   south, east                  W       I      (the shared jump)
//   Start                        SPACE   SPACE  (held 1 s: pause)
//   Back                         R       R
//   west, north, either shoulder A S D   A S D  (the level select)
#pragma once

#include <SDL_events.h>

#include <cstdint>

constexpr int kMaxPads = 2;
// How far the left stick must lean before it walks (of 32767).
constexpr int kStickDeadZone = 12000;

struct PadPress {
    int slot = -1;    // 0 for pad 1, 1 for pad 2; -1: no button went down
    int button = -1;  // SDL_GameControllerButton
};

// Starts SDL's game controller support; pads already plugged in arrive as
// device events at the next event poll. False when SDL has none (the
// keyboard works all the same).
bool PadsStart();
// Closes every pad and stops the controller support.
void PadsStop();

// Opens a plugged-in pad into the first free slot and closes an unplugged
// one (a third pad waits for a free slot). Returns the pad and button of a
// button that went down on an open pad. nowMs dates the Start button.
PadPress PadsHandleEvent(const SDL_Event& event, int64_t nowMs);

// How many pads are open.
int PadsOpen();

// The slot whose Start button has been down since at least `ms` before
// nowMs (and is not ignored), or -1.
int PadsStartHeldFor(int64_t nowMs, int64_t ms);

// The button is ignored until it has been let go.
void PadsIgnoreUntilReleased(int slot, int button);

// keys[k] := 1 for the game key of every control held on an open pad.
void PadsReadKeys(uint8_t keys[256]);
