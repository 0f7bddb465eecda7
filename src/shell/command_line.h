// The game's command line: what `morvisk` was asked to do before it opens
// its window. With no options the game simply runs.
#pragma once

#include <cstdio>

#include "platform/sdl_host.h"
#include "net/net_session.h"

// Every option the game understands, in one place. An option that takes a
// value keeps it here for the start-up to use.
struct GameOptions {
    bool showHelp = false;
    bool showVersion = false;
    bool showKeys = false;                     // the keys in force (keys.conf) and the pads
    SdlRenderer renderer = SdlRenderer::Auto;  // --renderer
    NetOptions net;                            // --host, --join, --delay: an online game
};

// What main does after the command line has been read.
enum class CommandLineVerdict {
    Run,   // start the game with the options given
    Done,  // help, version or keys asked for: print, then exit
    Wrong  // a bad option, told on `err`: exit 2
};

constexpr int kExitBadCommandLine = 2;

// Reads argv (argv[0] is the program) into `options`. A problem is told in
// one line on `err`, followed by the hint to ask for --help.
CommandLineVerdict ReadCommandLine(int argc, char** argv, GameOptions& options, std::FILE* err);

// The texts of --help and --version.
void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);

// Reads the command line and prints what it asked for: -1 when the game
// should run, otherwise the exit status.
int HandleCommandLine(int argc, char** argv, GameOptions& options);
