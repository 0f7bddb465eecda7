// Extra physical keys for the game's keys, from the player's keys.conf.
//
// A line reads `GAMEKEY = KEY KEY ...`: GAMEKEY is one of the game's keys
// (A D J L W I SPACE S R) and each KEY an SDL scancode name ("Left",
// "Right Shift", "Keypad 4"); `#` starts a comment. A key name may hold
// spaces, so the words are matched greedily: the longest run of words that
// names a key wins. The default keys always stay; a binding only adds one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct KeyBinding {
    int scancode;  // SDL_Scancode of the physical key
    uint8_t key;   // set-1 code of the game's key it also presses
    bool operator==(const KeyBinding&) const = default;
};

// The game's keys that a binding may name, in the order they are listed.
struct GameKeyName {
    const char* name;
    uint8_t key;      // set-1 code
    int defaultScan;  // SDL_Scancode of its own key
};
extern const GameKeyName kGameKeyNames[];
extern const int kGameKeyNameCount;

// One line of the file. Appends its bindings to `out` and returns "" (also
// for a blank or comment line), or returns why the line is bad and appends
// nothing.
std::string ParseKeyBindingLine(const std::string& line, std::vector<KeyBinding>& out);

// A whole file: good lines' bindings into `out`, one warning per bad line
// ("FILE:LINE: why; line skipped").
void ParseKeyBindings(const std::string& text, const std::string& fileName,
                      std::vector<KeyBinding>& out, std::vector<std::string>& warnings);

// $XDG_CONFIG_HOME/morvisk/keys.conf, or ~/.config/morvisk/keys.conf when
// XDG_CONFIG_HOME is unset, empty or not absolute; "" without a home.
std::string KeyBindingsPath();

// Reads the player's file (a missing one is no error) into the bindings in
// force; its warnings go to stderr, each on one line.
void LoadKeyBindings();
const std::vector<KeyBinding>& ActiveKeyBindings();
void ClearKeyBindings();

// keys[b.key] := 1 for every binding whose physical key is down in SDL's
// keyboard state; other entries are left as they are.
void ApplyKeyBindings(const uint8_t* state, int stateSize, uint8_t keys[256]);

// The bindings in force as keys.conf lines, then the pads' and the window's
// own controls as comments.
void PrintKeyBindings(std::FILE* out);
