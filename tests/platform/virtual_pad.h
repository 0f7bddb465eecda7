// Game pads without hardware: SDL's virtual joysticks, described so that SDL
// maps them as game controllers, with button i at SDL_GameControllerButton i
// and axis i at SDL_GameControllerAxis i.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/internal/sdl_pads.h"

// Plugs in a pad; the joystick to move its controls, or null.
inline SDL_Joystick* AttachVirtualPad(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

// Unplugs a pad made by AttachVirtualPad.
inline void DetachVirtualPad(SDL_Joystick* pad) {
    if (pad == nullptr)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    SDL_JoystickClose(pad);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
    }
}

// Hands every waiting SDL event to the pads, dated nowMs.
inline void PumpPadEvents(int64_t nowMs = 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        PadsHandleEvent(event, nowMs);
}
