// The SDL window's keyboard table.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <set>
#include <vector>

#include "platform/internal/sdl_keymap.h"

namespace {

// Scans the table from the start and returns the key of the first entry with this scancode, or -1
// when the table has none, which the later checks treat as unmapped.
int KeyFor(SDL_Scancode scancode) {
    for (int i = 0; i < kScancodeKeyCount; ++i) {
        if (kScancodeKeys[i].scancode == scancode)
            return kScancodeKeys[i].key;
    }
    return -1;
}

// Each case pairs an SDL scancode with the game key it must map to, sampling letters, digits,
// function keys at both ends, arrows, the navigation block, both sides of each modifier and the
// keypad.
TEST(SdlKeymap, GameKeysHaveTheirPcCodes) {
    struct Case {
        SDL_Scancode scancode;
        int key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_S, 31},       {SDL_SCANCODE_D, 32},
        {SDL_SCANCODE_J, 36},          {SDL_SCANCODE_L, 38},       {SDL_SCANCODE_W, 17},
        {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_R, 19},       {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_RETURN, 28},  {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_Z, 44},       {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_F1, 59},         {SDL_SCANCODE_F10, 68},     {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F12, 88},        {SDL_SCANCODE_UP, 200},     {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_DOWN, 208},   {SDL_SCANCODE_HOME, 199},
        {SDL_SCANCODE_END, 207},       {SDL_SCANCODE_PAGEUP, 201}, {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210},    {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_RCTRL, 157},     {SDL_SCANCODE_LALT, 56},    {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_RSHIFT, 54},  {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_KP_0, 82},    {SDL_SCANCODE_KP_9, 73},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFor(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

// SDL numbers A through Z and then 1 through 0 as one run, so this loop reaches every letter and
// digit.
TEST(SdlKeymap, EveryLetterAndDigitIsMappedAndNoCodeIsUsedTwice) {
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s) {
        EXPECT_GT(KeyFor(SDL_Scancode(s)), 0) << SDL_GetScancodeName(SDL_Scancode(s));
    }
    std::set<int> scancodes, keys;
    for (int i = 0; i < kScancodeKeyCount; ++i) {
        // insert() reports false for a value already in the set, so a second entry with the same
        // scancode or the same key fails here.
        EXPECT_TRUE(scancodes.insert(kScancodeKeys[i].scancode).second)
            << "scancode " << kScancodeKeys[i].scancode;
        EXPECT_TRUE(keys.insert(kScancodeKeys[i].key).second)
            << "key " << int(kScancodeKeys[i].key);
        EXPECT_NE(kScancodeKeys[i].key, 0);
        // The scancode must be below SDL_NUM_SCANCODES because MapKeyboardState uses it as an
        // index into SDL's keyboard state array.
        EXPECT_LT(kScancodeKeys[i].scancode, SDL_NUM_SCANCODES);
    }
}

// The output is filled with 7 first, so only keys that MapKeyboardState wrote as 0 pass; leaving
// an up key untouched fails the test.
TEST(SdlKeymap, StateMapsOnlyTheKeysThatAreDown) {
    std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
    state[SDL_SCANCODE_A] = 1;
    state[SDL_SCANCODE_UP] = 1;
    state[SDL_SCANCODE_KP_ENTER] = 1;
    uint8_t keys[256];
    std::fill(keys, keys + 256, 7);
    // The three keys down are A, Up and keypad Enter, so only their game keys 30, 200 and 156 may
    // read 1.
    MapKeyboardState(state.data(), int(state.size()), keys);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(keys[k], (k == 30 || k == 200 || k == 156) ? 1 : 0) << k;
    }
    // A short state array (an old SDL) reads nothing past its end.
    MapKeyboardState(state.data(), SDL_SCANCODE_B, keys);
    EXPECT_EQ(keys[30], 1);
    EXPECT_EQ(keys[200], 0);
}

}  // namespace
