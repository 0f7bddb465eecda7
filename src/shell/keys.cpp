// Keyboard hold counters, refreshed once per frame from the platform.
#include "shell/keys.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "shell/netplay.h"

// A held key's counter rises by one per frame with no cap of its own; only
// the 32-bit range stops it: it saturates at INT32_MAX (after about 414 days
// of holding) rather than overflow. A wrap would eventually pass through 0
// and 1 and fake a release and a fresh press; saturation keeps it "held".
void UpdateKeyHoldCounters() {
    uint8_t snapshot[256];
    std::memset(snapshot, 0, sizeof snapshot);  // unreadable keyboard = no key
    if (!NetFrameKeyboard(snapshot))            // online: both machines' keys
        ReadKeyboard(snapshot);

    for (int k = 0; k < 256; k++) {
        if (snapshot[k] != 0) {
            if (shell.keyHoldCounters[k] < INT32_MAX)
                shell.keyHoldCounters[k]++;
        } else {
            shell.keyHoldCounters[k] = 0;
        }
    }
}

StageInput ReadStageInput() {
    StageInput input;
    input.player1.left = KeyHeld(kKeyA);
    input.player1.right = KeyHeld(kKeyD);
    input.player2.left = KeyHeld(kKeyJ);
    input.player2.right = KeyHeld(kKeyL);
    input.jump = KeyPressed(kKeySpace) || KeyPressed(kKeyW) || KeyPressed(kKeyI);
    return input;
}
