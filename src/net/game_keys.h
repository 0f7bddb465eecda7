// The keys the game reads, packed into one small number per frame: what two
// machines exchange to play one game. Everything else on the keyboard (full
// screen, pause, ...) stays with the machine it was pressed on.
#pragma once

#include <cstdint>

using GameKeys = uint16_t;  // one bit per key of kGameKeyCodes

constexpr int kGameKeyCount = 9;
// A D J L W I SPACE S R, by set-1 scan code, in bit order.
constexpr uint8_t kGameKeyCodes[kGameKeyCount] = {30, 32, 36, 38, 17, 23, 57, 31, 19};
constexpr GameKeys kAllGameKeys = (1u << kGameKeyCount) - 1;

GameKeys GameKeysFromKeyboard(const uint8_t keys[256]);
// The keyboard snapshot that holds exactly these keys.
void KeyboardFromGameKeys(GameKeys bits, uint8_t keys[256]);
