// Game pads through SDL's GameController API, which gives every known pad
// the same named buttons (south, east, Start, ...) whatever its make.
#include "platform/internal/sdl_pads.h"

#include <SDL.h>

namespace {

constexpr uint8_t kKeyW = 17, kKeyR = 19, kKeyI = 23, kKeyA = 30, kKeyS = 31, kKeyD = 32,
                  kKeyJ = 36, kKeyL = 38, kKeySpace = 57;

// Each button and the game key it gives on pad 1 and on pad 2.
struct ButtonKeys {
    SDL_GameControllerButton button;
    // Indexed by slot number: the pad in slot 0 gives key[0], the pad in slot 1 gives key[1].
    uint8_t key[kMaxPads];
};
// Several buttons can give the same key, so either one held keeps it down; for example, south and
// east both give kKeyW on pad 1.
constexpr ButtonKeys kButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kKeyA, kKeyJ}},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kKeyD, kKeyL}},
    {SDL_CONTROLLER_BUTTON_A, {kKeyW, kKeyI}},  // south
    {SDL_CONTROLLER_BUTTON_B, {kKeyW, kKeyI}},  // east
    {SDL_CONTROLLER_BUTTON_START, {kKeySpace, kKeySpace}},
    {SDL_CONTROLLER_BUTTON_BACK, {kKeyR, kKeyR}},
    {SDL_CONTROLLER_BUTTON_X, {kKeyA, kKeyA}},  // west
    {SDL_CONTROLLER_BUTTON_Y, {kKeyS, kKeyS}},  // north
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {kKeyD, kKeyD}},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {kKeyD, kKeyD}},
};
// The left stick walks like the d-pad.
constexpr uint8_t kStickLeftKey[kMaxPads] = {kKeyA, kKeyJ};
constexpr uint8_t kStickRightKey[kMaxPads] = {kKeyD, kKeyL};

struct PadSlot {
    SDL_GameController* pad = nullptr;
    SDL_JoystickID id = -1;
    int64_t startDownSince = -1;  // when Start went down; -1 while it is up
    // Indexed by SDL button number. A set flag stops that button giving its key, and stops Start
    // counting as held, until the button is seen up again.
    bool ignored[SDL_CONTROLLER_BUTTON_MAX] = {};
};

bool started = false;
PadSlot slots[kMaxPads];

// Returns the slot holding the opened pad with this instance id, or -1. The null check keeps a
// freed slot's stale id from matching.
int SlotOf(SDL_JoystickID id) {
    for (int i = 0; i < kMaxPads; ++i) {
        if (slots[i].pad != nullptr && slots[i].id == id)
            return i;
    }
    return -1;
}

// Takes a device index, not an instance id. When every slot is full the pad is left unopened until
// OpenWaitingPads runs after a removal. A failed open gives up without trying another slot.
void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex))
        return;
    if (SlotOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0)
        return;  // already ours (SDL may announce a pad twice at start)
    for (int i = 0; i < kMaxPads; ++i) {
        if (slots[i].pad != nullptr)
            continue;
        SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
        if (pad == nullptr)
            return;
        // Clears the hold time and ignored flags left by the slot's previous pad.
        slots[i] = PadSlot{};
        slots[i].pad = pad;
        slots[i].id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        SDL_GameControllerSetPlayerIndex(pad, i);  // lights "1" or "2" where a pad can
        return;
    }
}

void Close(int slot) {
    SDL_GameControllerClose(slots[slot].pad);
    slots[slot] = PadSlot{};
}

// A pad that waited for a free slot takes the one just left.
void OpenWaitingPads() {
    // Open skips pads already in a slot, so only an unopened pad takes the freed slot, the first
    // in device order.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        Open(i);
}

}  // namespace

bool PadsStart() {
    if (started)
        return true;
    // On failure started stays false, so PadsHandleEvent ignores every event and a later call
    // tries again.
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return started;
}

void PadsStop() {
    for (int i = 0; i < kMaxPads; ++i) {
        if (slots[i].pad != nullptr)
            Close(i);
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

PadPress PadsHandleEvent(const SDL_Event& event, int64_t nowMs) {
    PadPress press;
    if (!started)
        return press;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Removing a pad that was waiting for a slot changes nothing.
            if (int slot = SlotOf(event.cdevice.which); slot >= 0) {
                Close(slot);
                OpenWaitingPads();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // For a pad in no slot, press.slot is -1 and press.button is left as it was.
            press.slot = SlotOf(event.cbutton.which);
            if (press.slot < 0)
                break;
            press.button = event.cbutton.button;
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                slots[press.slot].startDownSince = nowMs;
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (int slot = SlotOf(event.cbutton.which);
                slot >= 0 && event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
                slots[slot].ignored[event.cbutton.button] = false;
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                    slots[slot].startDownSince = -1;
            }
            break;
        default:
            break;
    }
    return press;
}

int PadsOpen() {
    int open = 0;
    for (const PadSlot& slot : slots)
        open += slot.pad != nullptr ? 1 : 0;
    return open;
}

// Returns the first slot whose Start has been down for at least ms. For example, down at 1000 with
// nowMs 2500 and ms 1500 gives 1500 >= 1500, so that slot is returned. Ignoring Start afterwards
// stops it firing again on every call.
int PadsStartHeldFor(int64_t nowMs, int64_t ms) {
    for (int i = 0; i < kMaxPads; ++i) {
        const PadSlot& slot = slots[i];
        if (slot.pad != nullptr && slot.startDownSince >= 0 &&
            !slot.ignored[SDL_CONTROLLER_BUTTON_START] && nowMs - slot.startDownSince >= ms)
            return i;
    }
    return -1;
}

void PadsIgnoreUntilReleased(int slot, int button) {
    if (slot >= 0 && slot < kMaxPads && button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX)
        slots[slot].ignored[button] = true;
}

// Only ever sets entries to 1 and never clears any, so keys already set before the call stay set.
void PadsReadKeys(uint8_t keys[256]) {
    for (int i = 0; i < kMaxPads; ++i) {
        PadSlot& slot = slots[i];
        if (slot.pad == nullptr)
            continue;
        for (const ButtonKeys& entry : kButtonKeys) {
            const bool down = SDL_GameControllerGetButton(slot.pad, entry.button) != 0;
            if (!down)
                slot.ignored[entry.button] = false;  // let go, even if its event was missed
            else if (!slot.ignored[entry.button])
                keys[entry.key[i]] = 1;
        }
        // Only readings strictly beyond kStickDeadZone on either side press a key; the range
        // between presses nothing.
        const int stick = SDL_GameControllerGetAxis(slot.pad, SDL_CONTROLLER_AXIS_LEFTX);
        if (stick < -kStickDeadZone)
            keys[kStickLeftKey[i]] = 1;
        if (stick > kStickDeadZone)
            keys[kStickRightKey[i]] = 1;
    }
}
