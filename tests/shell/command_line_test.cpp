// The game's command line: what each argument list makes the game do, and
// the one line that a wrong one gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/command_line.h"

namespace {

// Everything one call of ReadCommandLine leaves behind: its verdict, the options it filled in, and
// all the text it wrote to the error stream.
struct Outcome {
    CommandLineVerdict verdict;
    GameOptions options;
    std::string err;
};

// Builds an argv the way main receives it: the program name first, then the given arguments, then
// a null pointer. argc counts the name but not the null. The error stream writes into memory, so a
// test can compare the whole message as one string.
Outcome Read(std::vector<std::string> args) {
    args.insert(args.begin(), "morvisk");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    // Value-initialised, so any field the parser leaves alone still compares the same way in every
    // case.
    Outcome out{};
    out.verdict = ReadCommandLine(static_cast<int>(args.size()), argv.data(), out.options, err);
    // open_memstream fills in text and size only on a flush or close. The stream must therefore be
    // closed before the buffer is read.
    std::fclose(err);
    out.err.assign(text, size);
    // The buffer comes from open_memstream and belongs to the caller, so it is freed here.
    std::free(text);
    return out;
}

// Captures in the same way what a print function writes, for printers that take only a stream,
// such as PrintHelp.
std::string Printed(void (*print)(std::FILE*)) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print(out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(CommandLine, NoArgumentsRunsTheGameWithNothingPrinted) {
    Outcome out = Read({});
    EXPECT_EQ(out.verdict, CommandLineVerdict::Run);
    EXPECT_FALSE(out.options.showHelp);
    EXPECT_FALSE(out.options.showVersion);
    EXPECT_EQ(out.err, "");
}

TEST(CommandLine, HelpVersionAndKeysAreAnsweredWithoutRunning) {
    struct Case {
        std::vector<std::string> args;
        bool help, version, keys;
    };
    // Each case must end in Done with exactly the listed flags set and nothing on the error
    // stream. "-hV" bundles two short flags, so it sets both.
    const Case cases[] = {
        {{"--help"}, true, false, false},    {{"-h"}, true, false, false},
        {{"--version"}, false, true, false}, {{"-V"}, false, true, false},
        {{"--vers"}, false, true, false},  // an unambiguous prefix of a long option
        {{"-hV"}, true, true, false},        {{"--keys"}, false, false, true},
    };
    for (const Case& c : cases) {
        Outcome out = Read(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(out.verdict, CommandLineVerdict::Done);
        EXPECT_EQ(out.options.showHelp, c.help);
        EXPECT_EQ(out.options.showVersion, c.version);
        EXPECT_EQ(out.options.showKeys, c.keys);
        EXPECT_EQ(out.err, "");
    }
}

TEST(CommandLine, AWrongArgumentGetsOneLineWithTheHint) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // Only the name before '=' is quoted for "--fly=high". In "--help -q" a good option comes
    // first, yet the bad one is still reported and the verdict is still Wrong.
    const Case cases[] = {
        {{"--fly"}, "morvisk: unknown option '--fly' (try 'morvisk --help')\n"},
        {{"--fly=high"}, "morvisk: unknown option '--fly' (try 'morvisk --help')\n"},
        {{"-x"}, "morvisk: unknown option '-x' (try 'morvisk --help')\n"},
        {{"--help", "-q"}, "morvisk: unknown option '-q' (try 'morvisk --help')\n"},
        {{"level2"}, "morvisk: unexpected argument 'level2' (try 'morvisk --help')\n"},
        {{"--renderer=opengl"},
         "morvisk: unknown renderer 'opengl' (auto, software or gpu) (try 'morvisk --help')\n"},
        {{"--renderer"}, "morvisk: option '--renderer' needs a value (try 'morvisk --help')\n"},
    };
    for (const Case& c : cases) {
        Outcome out = Read(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(out.verdict, CommandLineVerdict::Wrong);
        EXPECT_EQ(out.err, c.line);
    }
    // The parser starts afresh each time: a good line after a bad one runs.
    EXPECT_EQ(Read({}).verdict, CommandLineVerdict::Run);
}

// The value may follow after '=' or as the next argument. With no option the renderer is Auto.
TEST(CommandLine, RendererTakesItsWayInBothSpellings) {
    const struct {
        std::vector<std::string> args;
        SdlRenderer renderer;
    } cases[] = {
        {{}, SdlRenderer::Auto},
        {{"--renderer=software"}, SdlRenderer::Software},
        {{"--renderer", "gpu"}, SdlRenderer::Gpu},
        {{"--renderer=gpu", "--renderer=auto"}, SdlRenderer::Auto},  // the last one counts
    };
    for (const auto& c : cases) {
        Outcome out = Read(c.args);
        EXPECT_EQ(out.verdict, CommandLineVerdict::Run);
        EXPECT_EQ(out.options.renderer, c.renderer) << ::testing::PrintToString(c.args);
        EXPECT_EQ(out.err, "");
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionIsOneLine) {
    const std::string help = Printed(PrintHelp);
    for (const char* word : {"--help", "--version", "--keys", "keys.conf", "--renderer",
                             "MORVISK_DATA_DIR", "MORVISK_SAVE_DIR"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    const std::string version = Printed(PrintVersion);
    // rfind with position 0 checks only the prefix, so this passes exactly when the text starts
    // with "morvisk ".
    EXPECT_EQ(version.rfind("morvisk ", 0), 0u) << version;
    // The only newline is the last character, so the version is a single line ending in a newline.
    EXPECT_EQ(version.find('\n'), version.size() - 1) << version;
}

TEST(CommandLine, OnlineOptionsChooseTheRoleAddressPortAndDelay) {
    struct Case {
        std::vector<std::string> args;
        NetRole role;
        std::string address;
        int port, delay;
    } cases[] = {
        {{"--host"}, NetRole::kHost, "", 7777, 0},
        {{"--host", "9000"}, NetRole::kHost, "", 9000, 0},
        {{"--host=9001", "--delay", "4"}, NetRole::kHost, "", 9001, 4},
        {{"--join", "example.org"}, NetRole::kGuest, "example.org", 7777, 0},
        {{"--join=127.0.0.1:9000"}, NetRole::kGuest, "127.0.0.1", 9000, 0},
    };
    for (const Case& c : cases) {
        Outcome out = Read(c.args);
        EXPECT_EQ(out.verdict, CommandLineVerdict::Run) << c.args[0] << out.err;
        EXPECT_EQ(out.options.net.role, c.role) << c.args[0];
        EXPECT_EQ(out.options.net.address, c.address) << c.args[0];
        EXPECT_EQ(out.options.net.port, c.port) << c.args[0];
        EXPECT_EQ(out.options.net.forcedDelay, c.delay) << c.args[0];
    }
    // Refused: port 0, a port that is not a number, --join with no value, an address missing
    // before ':', a delay of 0 or 31 (4 is taken above), and a second bare argument. Each one must
    // end in Wrong with the help hint in its message.
    for (std::vector<std::string> bad :
         std::vector<std::vector<std::string>>{{"--host=0"},
                                               {"--host=x"},
                                               {"--join"},
                                               {"--join", ":80"},
                                               {"--delay", "0"},
                                               {"--delay", "31"},
                                               {"--host", "9000", "9001"}}) {
        Outcome out = Read(bad);
        EXPECT_EQ(out.verdict, CommandLineVerdict::Wrong) << bad[0];
        EXPECT_NE(out.err.find("try 'morvisk --help'"), std::string::npos) << out.err;
    }
}

}  // namespace
