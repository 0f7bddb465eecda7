// Packing the game's keys into bits and back.
#include "net/game_keys.h"

#include <cstring>

// Bit i is set when the snapshot's byte at kGameKeyCodes[i] is nonzero; holding only SPACE (code
// 57, index 6) gives 64.
GameKeys GameKeysFromKeyboard(const uint8_t keys[256]) {
    GameKeys bits = 0;
    for (int i = 0; i < kGameKeyCount; i++) {
        if (keys[kGameKeyCodes[i]] != 0)
            bits = static_cast<GameKeys>(bits | (1u << i));
    }
    return bits;
}

void KeyboardFromGameKeys(GameKeys bits, uint8_t keys[256]) {
    // Every other byte reads as released, so bits above kGameKeyCount leave no trace.
    std::memset(keys, 0, 256);
    for (int i = 0; i < kGameKeyCount; i++) {
        if (bits & (1u << i))
            keys[kGameKeyCodes[i]] = 1;
    }
}
