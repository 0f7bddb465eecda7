// The player's keys.conf: more physical keys for the game's keys, so that a
// second player can move to the arrow keys, away from the first player's
// hands (and from the keyboard's ghosting between neighbouring keys).
#include "platform/internal/key_bindings.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

// FindGameKey and PrintKeyBindings both walk this table in this order. Each row links a name
// allowed left of '=' to the set-1 code that its bindings press, and to the SDL scancode printed
// first as its default key.
const GameKeyName kGameKeyNames[] = {
    {"A", 30, SDL_SCANCODE_A},         {"D", 32, SDL_SCANCODE_D}, {"J", 36, SDL_SCANCODE_J},
    {"L", 38, SDL_SCANCODE_L},         {"W", 17, SDL_SCANCODE_W}, {"I", 23, SDL_SCANCODE_I},
    {"SPACE", 57, SDL_SCANCODE_SPACE}, {"S", 31, SDL_SCANCODE_S}, {"R", 19, SDL_SCANCODE_R},
};
// The count comes from the array's size, so a row added above reaches every loop over the table.
const int kGameKeyNameCount = sizeof kGameKeyNames / sizeof kGameKeyNames[0];

namespace {

// The window's own controls (pause and the controls card) keep their keys.
constexpr SDL_Scancode kReservedKeys[] = {SDL_SCANCODE_P, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F1};
// SDL's longest key names have three words ("Keypad Memory Subtract").
constexpr size_t kMaxWordsPerKeyName = 4;

// ApplyKeyBindings reads these on each keyboard read and PrintKeyBindings lists them. Duplicates
// are kept as written, which is harmless because a binding only sets a key to 1.
std::vector<KeyBinding> activeBindings;
std::string loadedFrom;  // the file the bindings came from, "" if none

// The file is read in binary, so a line from a CRLF file ends in '\r'. Stripping "\r" here is what
// lets such lines parse. Input made only of blanks gives "".
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Each char is cast to unsigned char before toupper, because a negative char value there is
// undefined.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const GameKeyName* FindGameKey(const std::string& name) {
    const std::string upper = Upper(name);
    for (int i = 0; i < kGameKeyNameCount; ++i) {
        if (upper == kGameKeyNames[i].name)
            return &kGameKeyNames[i];
    }
    return nullptr;
}

bool IsReserved(SDL_Scancode scancode) {
    for (SDL_Scancode reserved : kReservedKeys) {
        if (scancode == reserved)
            return true;
    }
    return false;
}

// The words joined back with single spaces, as SDL writes its key names.
std::string Join(const std::vector<std::string>& words, size_t from, size_t count) {
    std::string name;
    for (size_t i = from; i < from + count; ++i)
        name += (i > from ? " " : "") + words[i];
    return name;
}

}  // namespace

// Everything from the first '#' is cut off before anything else, then the rest is trimmed, so a
// blank line, a comment line and a line holding only spaces all return "" with nothing added. Only
// the first '=' splits the line. A game key given in any case is accepted, for example "space".
std::string ParseKeyBindingLine(const std::string& line, std::vector<KeyBinding>& out) {
    const std::string content = Trim(line.substr(0, line.find('#')));
    if (content.empty())
        return "";
    const size_t equals = content.find('=');
    if (equals == std::string::npos)
        return "expected GAMEKEY = KEY ...";
    const std::string gameKeyName = Trim(content.substr(0, equals));
    const GameKeyName* gameKey = FindGameKey(gameKeyName);
    if (gameKey == nullptr)
        return "unknown game key '" + gameKeyName + "' (one of A D J L W I SPACE S R)";

    std::vector<std::string> words;
    std::istringstream rest(content.substr(equals + 1));
    for (std::string word; rest >> word;)
        words.push_back(word);
    if (words.empty())
        return "no key after '='";

    // The bindings are gathered apart from `out`, so a bad key late in the line leaves `out`
    // untouched: a line adds all of its keys or none.
    std::vector<KeyBinding> found;
    for (size_t at = 0; at < words.size();) {
        size_t taken = 0;
        SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
        // Matching is greedy, trying the longest run first, capped at the words left. For "Right
        // Shift Left" at 0 it tries 3 words (unknown), then "Right Shift" (known, taken = 2), and
        // then from 2 the single word "Left".
        for (size_t count = std::min(kMaxWordsPerKeyName, words.size() - at); count > 0; --count) {
            scancode = SDL_GetScancodeFromName(Join(words, at, count).c_str());
            if (scancode != SDL_SCANCODE_UNKNOWN) {
                taken = count;
                break;
            }
        }
        // Here not even the one word at `at` names a key, so only that word is quoted.
        if (taken == 0)
            return "unknown key name '" + words[at] + "'";
        const std::string name = Join(words, at, taken);
        if (IsReserved(scancode))
            return "'" + name + "' is kept for pause and the controls card";
        // A binding to the game key's own default key is accepted. PrintKeyBindings leaves such
        // entries out.
        found.push_back({static_cast<int>(scancode), gameKey->key});
        at += taken;
    }
    out.insert(out.end(), found.begin(), found.end());
    return "";
}

void ParseKeyBindings(const std::string& text, const std::string& fileName,
                      std::vector<KeyBinding>& out, std::vector<std::string>& warnings) {
    std::istringstream lines(text);
    // Numbers count from 1 over every line, blank and comment lines included, so each warning
    // points at the line as an editor shows it.
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string why = ParseKeyBindingLine(line, out);
        if (!why.empty())
            warnings.push_back(fileName + ":" + std::to_string(number) + ": " + why +
                               "; line skipped");
    }
}

std::string KeyBindingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it starts with '/'. Unset, empty or relative values fall
    // back to HOME. With no usable HOME the path is "", and nothing is read.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/morvisk/keys.conf";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return "";
    return std::string(home) + "/.config/morvisk/keys.conf";
}

void LoadKeyBindings() {
    // Clearing first makes a reload replace the earlier bindings. It also means a missing file
    // leaves none and an empty loadedFrom.
    ClearKeyBindings();
    const std::string path = KeyBindingsPath();
    if (path.empty())
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;  // no file: the default keys only
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> warnings;
    ParseKeyBindings(text.str(), path, activeBindings, warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "morvisk: %s\n", warning.c_str());
    // This is set once the file opened, even if every line was bad, so PrintKeyBindings still
    // names it as read.
    loadedFrom = path;
}

const std::vector<KeyBinding>& ActiveKeyBindings() { return activeBindings; }

void ClearKeyBindings() {
    activeBindings.clear();
    loadedFrom.clear();
}

// Scancodes outside SDL's state array are skipped. Entries are only ever set, never cleared, so
// this must run after whatever zeroes `keys`.
void ApplyKeyBindings(const uint8_t* state, int stateSize, uint8_t keys[256]) {
    for (const KeyBinding& binding : activeBindings) {
        if (binding.scancode >= 0 && binding.scancode < stateSize && state[binding.scancode])
            keys[binding.key] = 1;
    }
}

void PrintKeyBindings(std::FILE* out) {
    std::fprintf(out, "# Keyboard: the game's keys, each with the keys that press it.\n");
    if (loadedFrom.empty())
        std::fprintf(out, "# No keys.conf read (looked for %s).\n",
                     KeyBindingsPath().empty() ? "keys.conf" : KeyBindingsPath().c_str());
    else
        std::fprintf(out, "# Extra keys from %s.\n", loadedFrom.c_str());
    for (int i = 0; i < kGameKeyNameCount; ++i) {
        const GameKeyName& game = kGameKeyNames[i];
        // %-5s pads to the width of "SPACE" so the '=' signs line up. SDL's names parse back
        // through SDL_GetScancodeFromName, so the printed lines are usable keys.conf lines.
        std::fprintf(out, "%-5s = %s", game.name,
                     SDL_GetScancodeName(static_cast<SDL_Scancode>(game.defaultScan)));
        for (const KeyBinding& binding : activeBindings) {
            if (binding.key == game.key && binding.scancode != game.defaultScan)
                std::fprintf(out, " %s",
                             SDL_GetScancodeName(static_cast<SDL_Scancode>(binding.scancode)));
        }
        std::fprintf(out, "\n");
    }
    // This pad and window text is fixed and is not built from any table, so a change to those
    // controls must be repeated here.
    std::fprintf(out,
                 "# Pads: pad 1 drives player 1, pad 2 player 2.\n"
                 "#   pad 1: d-pad or left stick left = A, right = D; south, east = W\n"
                 "#   pad 2: d-pad or left stick left = J, right = L; south, east = I\n"
                 "#   either: Start = SPACE (held 1 s: pause), Back = R,\n"
                 "#           west = A, north = S, shoulders = D\n"
                 "# Window: P or Esc pause, F1 controls card, Alt+Enter full screen.\n");
}
