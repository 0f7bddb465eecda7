// keys.conf: which lines bind which keys, which are refused and why, and
// how the file is found, read and shown by `morvisk --keys`.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal/key_bindings.h"
#include "support/scratch_dir.h"

namespace {

constexpr uint8_t kA = 30, kD = 32, kJ = 36, kL = 38, kI = 23, kSpace = 57, kR = 19;

// Each case pairs a line with the bindings it should give, in order. Spaces around '=' may be left
// out. Game key names match in any case, so "i" and "space" both work. A key name may span words,
// as in "Right Ctrl" or "Keypad 0". A repeated key is kept twice. A second '=' is read as the key
// name EQUALS. Text from '#' on is dropped. Blank and comment-only lines give no error and no
// bindings.
TEST(KeyBindings, LinesThatBind) {
    struct Case {
        const char* line;
        std::vector<KeyBinding> bindings;
    };
    const Case cases[] = {
        {"J = Left", {{SDL_SCANCODE_LEFT, kJ}}},
        {"L=Right", {{SDL_SCANCODE_RIGHT, kL}}},
        {"  i =  up   # the arrow", {{SDL_SCANCODE_UP, kI}}},
        {"SPACE = Right Ctrl Keypad 0",
         {{SDL_SCANCODE_RCTRL, kSpace}, {SDL_SCANCODE_KP_0, kSpace}}},
        {"space = Left Right Shift", {{SDL_SCANCODE_LEFT, kSpace}, {SDL_SCANCODE_RSHIFT, kSpace}}},
        {"A = Keypad 4 Keypad 4", {{SDL_SCANCODE_KP_4, kA}, {SDL_SCANCODE_KP_4, kA}}},
        {"D = A", {{SDL_SCANCODE_A, kD}}},
        {"R = =\t", {{SDL_SCANCODE_EQUALS, kR}}},
        {"", {}},
        {"   ", {}},
        {"# only a comment", {}},
    };
    for (const Case& c : cases) {
        std::vector<KeyBinding> out;
        // An empty string back means the line was accepted. The line itself is streamed into the
        // failure message so the failing case can be named.
        EXPECT_EQ(ParseKeyBindingLine(c.line, out), "") << c.line;
        EXPECT_EQ(out, c.bindings) << c.line;
    }
}

// Any one bad word refuses the whole line. "W = Up Escape" binds nothing, even though "Up" alone
// would be accepted. The comment in "J = # Left" removes "Left", so that line has no key after
// '='. P, Escape and F1 are refused with their own message.
TEST(KeyBindings, LinesThatAreRefusedWhole) {
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"J Left", "expected GAMEKEY = KEY ..."},
        {"Q = Left", "unknown game key 'Q' (one of A D J L W I SPACE S R)"},
        {"= Left", "unknown game key '' (one of A D J L W I SPACE S R)"},
        {"J =", "no key after '='"},
        {"J = # Left", "no key after '='"},
        {"J = Lefty", "unknown key name 'Lefty'"},
        {"J = Left Sideways", "unknown key name 'Sideways'"},
        {"J = Keypad", "unknown key name 'Keypad'"},
        {"J = P", "'P' is kept for pause and the controls card"},
        {"W = Up Escape", "'Escape' is kept for pause and the controls card"},
        {"I = F1", "'F1' is kept for pause and the controls card"},
    };
    for (const Case& c : cases) {
        std::vector<KeyBinding> out;
        EXPECT_EQ(ParseKeyBindingLine(c.line, out), c.why) << c.line;
        // This holds even when an earlier key name on the line was valid, so the parser must not
        // push bindings until the whole line has been checked.
        EXPECT_TRUE(out.empty()) << c.line << ": a bad line binds nothing";
    }
}

// The fixture saves XDG_CONFIG_HOME and HOME and points XDG_CONFIG_HOME into the scratch folder.
// Loading therefore reads dir/config/morvisk/keys.conf. TearDown puts both variables back and
// clears the loaded bindings.
class KeyBindingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved.push_back(value ? value : "");
            // Unset and set-to-empty are recorded apart so TearDown can restore either one
            // exactly. Index 0 is XDG_CONFIG_HOME and index 1 is HOME, in the same order TearDown
            // walks its names.
            hadValue.push_back(value != nullptr);
        }
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    }
    void TearDown() override {
        const char* names[] = {"XDG_CONFIG_HOME", "HOME"};
        for (size_t i = 0; i < 2; ++i) {
            if (hadValue[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
        // This stops bindings loaded by one test from showing up in ActiveKeyBindings of the next.
        ClearKeyBindings();
    }
    void WriteConf(const std::string& text) {
        std::filesystem::create_directories(dir.path() / "config/morvisk");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before LoadKeyBindings opens it.
        std::ofstream(dir.path() / "config/morvisk/keys.conf") << text;
    }
    // PrintKeyBindings writes to a FILE*, so a tmpfile catches its output. It must be rewound
    // before it is read back byte by byte.
    std::string Printed() {
        std::FILE* out = std::tmpfile();
        PrintKeyBindings(out);
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(out);
        return text;
    }
    ScratchDir dir;
    std::vector<std::string> saved;
    std::vector<bool> hadValue;
};

// An absolute XDG_CONFIG_HOME is used as it stands. An unset, empty or relative one falls back to
// HOME/.config. With no XDG_CONFIG_HOME and an empty HOME the path is "", meaning no file is
// looked for.
TEST_F(KeyBindingsFile, IsFoundWhereThePlayerKeepsSettings) {
    struct Case {
        const char* config;  // null: unset
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/morvisk/keys.conf"},
        {nullptr, "/home/p", "/home/p/.config/morvisk/keys.conf"},
        {"", "/home/p", "/home/p/.config/morvisk/keys.conf"},
        {"relative/cfg", "/home/p", "/home/p/.config/morvisk/keys.conf"},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        if (c.config)
            setenv("XDG_CONFIG_HOME", c.config, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(KeyBindingsPath(), c.path) << (c.config ? c.config : "(unset)") << " " << c.home;
    }
}

TEST_F(KeyBindingsFile, BadLinesWarnWithTheirNumberAndTheRestBinds) {
    WriteConf(
        "# player 2 on the arrows\n"
        "J = Left\n"
        "L = Rihgt\n"
        "\n"
        "I = Up Right Ctrl\n"
        "jump = Space\n");
    ::testing::internal::CaptureStderr();
    LoadKeyBindings();
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    const std::string path = (dir.path() / "config/morvisk/keys.conf").string();
    EXPECT_EQ(warnings, "morvisk: " + path +
                            ":3: unknown key name 'Rihgt'; line skipped\n"
                            "morvisk: " +
                            path +
                            ":6: unknown game key 'jump' (one of A D J L W I SPACE S R); "
                            "line skipped\n");
    // Bindings follow file order. "I = Up Right Ctrl" gives two bindings, and the skipped lines
    // give none.
    const std::vector<KeyBinding> expected = {
        {SDL_SCANCODE_LEFT, kJ}, {SDL_SCANCODE_UP, kI}, {SDL_SCANCODE_RCTRL, kI}};
    EXPECT_EQ(ActiveKeyBindings(), expected);

    // The bound keys press the game's keys; the default keys stay.
    uint8_t state[SDL_NUM_SCANCODES] = {};
    state[SDL_SCANCODE_UP] = 1;
    uint8_t keys[256] = {};
    // Only Up is held in the SDL state, so only kI is pressed. J stays up because Left is not
    // held, and the game's own keys are untouched. keys has 256 entries while state has
    // SDL_NUM_SCANCODES.
    ApplyKeyBindings(state, SDL_NUM_SCANCODES, keys);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(keys[k], k == kI ? 1 : 0) << k;
    const std::string shown = Printed();
    // Each printed line pads the game key name to six columns, then gives the default key followed
    // by any extras. L shows only its default because its line was skipped.
    EXPECT_NE(shown.find("J     = J Left\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("I     = I Up Right Ctrl\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("L     = L\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("# Extra keys from " + path), std::string::npos) << shown;
}

// The fixture's config folder holds no keys.conf. Loading stays silent, binds nothing, and the
// printout still lists the defaults with a note that no file was read.
TEST_F(KeyBindingsFile, NoFileMeansTheDefaultKeysOnly) {
    ::testing::internal::CaptureStderr();
    LoadKeyBindings();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ActiveKeyBindings().empty());
    const std::string shown = Printed();
    EXPECT_NE(shown.find("SPACE = Space\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("# No keys.conf read"), std::string::npos) << shown;
}

// The example file that ships with the game reads without a warning and
// gives player 2 the arrow keys and Right Ctrl.
TEST_F(KeyBindingsFile, TheShippedExampleMovesPlayerTwoToTheArrows) {
    // The example is read from the source tree through MORVISK_SOURCE_DIR. ParseKeyBindings takes
    // the text plus a name used only in warnings.
    std::ifstream example(std::string(MORVISK_SOURCE_DIR) + "/examples/keys.conf");
    ASSERT_TRUE(example) << "no examples/keys.conf";
    std::stringstream text;
    text << example.rdbuf();
    std::vector<KeyBinding> bindings;
    std::vector<std::string> warnings;
    ParseKeyBindings(text.str(), "examples/keys.conf", bindings, warnings);
    // The streamed warnings.front() is evaluated only when the check fails, and then warnings is
    // not empty.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    for (KeyBinding wanted :
         {KeyBinding{SDL_SCANCODE_LEFT, kJ}, KeyBinding{SDL_SCANCODE_RIGHT, kL},
          KeyBinding{SDL_SCANCODE_UP, kI}, KeyBinding{SDL_SCANCODE_RCTRL, kI}}) {
        // find is used rather than equality, so the example may bind more keys than these four. A
        // failure names the missing scancode.
        EXPECT_NE(std::find(bindings.begin(), bindings.end(), wanted), bindings.end())
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(wanted.scancode));
    }
}

}  // namespace
