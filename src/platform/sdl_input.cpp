// The SDL window's input and its two holds, the pause and the controls card.
#include "platform/internal/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/internal/core.h"
#include "platform/internal/key_bindings.h"
#include "platform/internal/sdl_keymap.h"
#include "platform/internal/sdl_pads.h"
#include "platform/sdl_host.h"

namespace {

// Set by keys and pad buttons while the window is open; either of the two holds the game in
// SdlPump until it is cleared.
bool paused = false;
bool cardShown = false;
// Keys that put the card away, kept from the game until they are let go.
bool keyIgnored[SDL_NUM_SCANCODES] = {};
std::vector<uint8_t> keyboard;  // SDL's keyboard state less the ignored keys

bool IsModifier(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_MODE:
            return true;
        default:
            return false;
    }
}

// Without the card, F1 shows it and P or Escape toggle the pause; auto-repeats are dropped so a
// held P does not flicker the pause.
void OnKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (key.repeat || scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return;
    const bool fullScreenToggle = scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT);
    if (cardShown) {
        // Modifiers and Alt+Return, which toggles full screen elsewhere, leave the card up; any
        // other key puts it away.
        if (IsModifier(scancode) || fullScreenToggle)
            return;
        cardShown = false;
        // The key that put the card away stays hidden from the game until it is released.
        keyIgnored[scancode] = true;
        return;
    }
    if (scancode == SDL_SCANCODE_F1)
        cardShown = true;
    else if (scancode == SDL_SCANCODE_P || scancode == SDL_SCANCODE_ESCAPE)
        paused = !paused;
}

// Only a pad press with a slot counts: any button dismisses the card, but only Start ends a pause,
// and that button is then kept from the game until let go.
void OnPadPress(const PadPress& press) {
    if (press.slot < 0)
        return;
    if (cardShown) {
        cardShown = false;
        PadsIgnoreUntilReleased(press.slot, press.button);
    } else if (paused && press.button == SDL_CONTROLLER_BUTTON_START) {
        paused = false;
        PadsIgnoreUntilReleased(press.slot, press.button);
    }
}

}  // namespace

void InputStart() {
    LoadKeyBindings();
    PadsStart();
    paused = false;
    cardShown = false;
    std::fill(std::begin(keyIgnored), std::end(keyIgnored), false);
}

void InputStop() {
    PadsStop();
    paused = false;
    cardShown = false;
}

// Key-up clears the key's ignored mark; every other event goes to the pads.
void InputHandleEvent(const SDL_Event& event, int64_t nowMs) {
    switch (event.type) {
        case SDL_KEYDOWN:
            OnKeyDown(event.key);
            break;
        case SDL_KEYUP:
            if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES)
                keyIgnored[event.key.keysym.scancode] = false;
            break;
        default:
            OnPadPress(PadsHandleEvent(event, nowMs));
            break;
    }
}

// While a hold is on, no new pause is looked for; otherwise holding Start on a pad long enough
// pauses.
void InputTick(int64_t nowMs) {
    if (TakeControlsCardRequest())
        cardShown = true;
    if (paused || cardShown)
        return;
    const int slot = PadsStartHeldFor(nowMs, kStartHoldToPauseMs);
    if (slot >= 0) {
        paused = true;
        PadsIgnoreUntilReleased(slot, SDL_CONTROLLER_BUTTON_START);
    }
}

bool InputHolding() { return paused || cardShown; }

// The card wins over the pause: pausing and then pressing F1 shows the card, and putting it away
// shows the pause again.
Overlay InputOverlay() {
    if (cardShown)
        return Overlay::kControlsCard;
    return paused ? Overlay::kPause : Overlay::kNone;
}

// A key marked as ignored reads as up; once SDL reports it up, the mark is cleared.
void InputReadKeys(uint8_t keys[256]) {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    keyboard.assign(state, state + count);
    for (int scancode = 0; scancode < count && scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!keyboard[scancode])
            keyIgnored[scancode] = false;  // let go, even if its event was missed
        else if (keyIgnored[scancode])
            keyboard[scancode] = 0;
    }
    MapKeyboardState(keyboard.data(), count, keys);
    ApplyKeyBindings(keyboard.data(), count, keys);
    PadsReadKeys(keys);
}

int SdlPrintKeys() {
    LoadKeyBindings();
    PrintKeyBindings(stdout);
    // Returns 1 when flushing stdout fails or its error flag is set.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
