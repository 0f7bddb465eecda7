// The game's command line, read with getopt_long. Each option has one row
// in kLongOptions and one case in ReadCommandLine; PrintHelp describes it.
#include "shell/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl_host.h"

#ifndef MORVISK_VERSION
// Used when the build defines no version; PrintVersion then writes "morvisk unknown".
#define MORVISK_VERSION "unknown"
#endif

namespace {

// Every message and the help name the program by this, not by argv[0].
constexpr const char* kProgram = "morvisk";

// getopt_long's answers for the options that have no short form.
enum OptionCode : int {
    // Options with a short form return their letter, so -h and --help share one case; the
    // long-only ones start at 0x100, beyond any byte, so none can clash with a letter.
    kOptionHelp = 'h',
    kOptionVersion = 'V',
    kOptionKeys = 0x100,
    kOptionRenderer,
    kOptionHost,
    kOptionJoin,
    kOptionDelay,
};

// The all-zero last row ends the table, as getopt_long requires.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, kOptionHelp},
    {"version", no_argument, nullptr, kOptionVersion},
    {"keys", no_argument, nullptr, kOptionKeys},
    {"renderer", required_argument, nullptr, kOptionRenderer},
    {"host", optional_argument, nullptr, kOptionHost},
    {"join", required_argument, nullptr, kOptionJoin},
    {"delay", required_argument, nullptr, kOptionDelay},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing value come back as ':' rather than '?', so the switch can tell
// it from an unknown option.
constexpr const char* kShortOptions = ":hV";

// Writes, for example, "morvisk: unknown option '--foo' (try 'morvisk --help')".
void TellWrong(std::FILE* err, const std::string& what) {
    std::fprintf(err, "%s: %s (try '%s --help')\n", kProgram, what.c_str(), kProgram);
}

// The option that getopt_long has just turned down, as the player typed it:
// a long one is the word before optind (without any "=value"), a short one
// is only known by its letter.
std::string RefusedOption(char** argv) {
    // A trailing "--renderer" with no value gives "--renderer", "--colour=red" gives "--colour",
    // and an unknown letter in "-hx" gives "-x".
    const std::string word = optind > 0 ? argv[optind - 1] : "";
    if (word.rfind("--", 0) == 0)
        return word.substr(0, word.find('='));
    return std::string("-") + static_cast<char>(optopt);
}

bool AllDigits(const char* text) {
    // Empty text is not a number; only the ASCII digits count, so signs and spaces are refused.
    if (!*text)
        return false;
    for (; *text; text++) {
        if (*text < '0' || *text > '9')
            return false;
    }
    return true;
}

// --host takes its port as "--host=PORT" or as the next word, when that is
// a number; without one the default port is used.
bool ReadHostPort(int argc, char** argv, NetOptions& net) {
    // The role is set before the port is checked. getopt_long attaches an optional value only as
    // "--host=PORT", so a digits-only next word is taken here and optind moved past it: "--host
    // 8000" uses 8000, "--host x" leaves x to be refused as a stray argument.
    net.role = NetRole::kHost;
    const char* port = optarg;
    if (!port && optind < argc && AllDigits(argv[optind]))
        port = argv[optind++];
    // No port at all succeeds and leaves net.port as it was.
    return !port || ParseNetPort(port, net.port);
}

bool ReadDelay(const char* text, int& delay) {
    // Two digits at most keep atoi within 0 to 99, far from overflow; then the range check: "05"
    // gives 5, "0" and "100" are refused.
    if (!AllDigits(text) || std::strlen(text) > 2)
        return false;
    delay = std::atoi(text);
    return delay >= 1 && delay <= kMaxForcedNetDelay;
}

}  // namespace

CommandLineVerdict ReadCommandLine(int argc, char** argv, GameOptions& options, std::FILE* err) {
    opterr = 0;  // our own one-line messages instead of getopt's
    optind = 0;  // 0, not 1: glibc starts a fresh scan, so the parser can run again
    for (;;) {
        // A null index pointer: the returned code alone tells which option matched.
        const int code = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (code == -1)
            break;
        // Options apply in order, so the later of --host and --join decides the role.
        switch (code) {
            case kOptionHelp:
                options.showHelp = true;
                break;
            case kOptionVersion:
                options.showVersion = true;
                break;
            case kOptionKeys:
                options.showKeys = true;
                break;
            case kOptionRenderer:
                if (!SdlParseRenderer(optarg, &options.renderer)) {
                    TellWrong(err, std::string("unknown renderer '") + optarg +
                                       "' (auto, software or gpu)");
                    return CommandLineVerdict::Wrong;
                }
                break;
            case kOptionHost:
                if (!ReadHostPort(argc, argv, options.net)) {
                    TellWrong(err, "--host wants a port from 1 to 65535");
                    return CommandLineVerdict::Wrong;
                }
                break;
            case kOptionJoin:
                options.net.role = NetRole::kGuest;
                if (!ParseNetHost(optarg, options.net.address, options.net.port)) {
                    TellWrong(err, "--join wants HOST or HOST:PORT");
                    return CommandLineVerdict::Wrong;
                }
                break;
            case kOptionDelay:
                if (!ReadDelay(optarg, options.net.forcedDelay)) {
                    TellWrong(err, "--delay wants 1 to " + std::to_string(kMaxForcedNetDelay) +
                                       " frames");
                    return CommandLineVerdict::Wrong;
                }
                break;
            // ':' is a known option without its value; every other unexpected code, '?' among
            // them, is an unknown option.
            case ':':
                TellWrong(err, "option '" + RefusedOption(argv) + "' needs a value");
                return CommandLineVerdict::Wrong;
            default:
                TellWrong(err, "unknown option '" + RefusedOption(argv) + "'");
                return CommandLineVerdict::Wrong;
        }
    }
    // getopt_long leaves words that are not options from optind on; the game takes none, so the
    // first is refused.
    if (optind < argc) {
        TellWrong(err, std::string("unexpected argument '") + argv[optind] + "'");
        return CommandLineVerdict::Wrong;
    }
    // Help, version or keys end the run even when network options were given as well.
    if (options.showHelp || options.showVersion || options.showKeys)
        return CommandLineVerdict::Done;
    return CommandLineVerdict::Run;
}

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "Usage: %s [OPTION]...\n"
                 "Morvisk, a two-player platform game for one keyboard.\n"
                 "\n"
                 "  -h, --help            show this help and exit\n"
                 "  -V, --version         show the version and exit\n"
                 "      --keys            show the keys in force (with keys.conf) and the\n"
                 "                        pads' controls, and exit\n"
                 "      --renderer=WAY    how frames reach the window: auto (the default:\n"
                 "                        the GPU only when there is a real one and the\n"
                 "                        window is scaled), software or gpu\n"
                 "      --host[=PORT]     play online: wait for a partner (UDP port 7777)\n"
                 "      --join HOST[:PORT]  play online: join the game hosted at HOST\n"
                 "      --delay N         online: frames of input delay (1 to 30; by\n"
                 "                        default from the measured round trip)\n"
                 "\n"
                 "Keys: A/D walk player 1, J/L walk player 2, W, I or SPACE jump;\n"
                 "P or Esc pauses, F1 shows the controls, Alt+Enter toggles full\n"
                 "screen. Close the window to quit. Two game pads work too, and\n"
                 "~/.config/morvisk/keys.conf can add keys.\n"
                 "\n"
                 "Environment:\n"
                 "  MORVISK_DATA_DIR  the folder of the game's data\n"
                 "  MORVISK_SAVE_DIR  the folder of save.dat\n"
                 "\n"
                 "See morvisk(6) for the files and the rest.\n",
                 kProgram);
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "%s %s\n", kProgram, MORVISK_VERSION); }

// -1 tells the caller to go on and start the game; any other value is the exit status. Help wins
// over version, version over keys, and the keys listing returns its own status.
int HandleCommandLine(int argc, char** argv, GameOptions& options) {
    switch (ReadCommandLine(argc, argv, options, stderr)) {
        case CommandLineVerdict::Run:
            return -1;
        case CommandLineVerdict::Wrong:
            return kExitBadCommandLine;
        case CommandLineVerdict::Done:
            break;
    }
    if (options.showHelp)
        PrintHelp(stdout);
    else if (options.showVersion)
        PrintVersion(stdout);
    else
        return SdlPrintKeys();
    return 0;
}
