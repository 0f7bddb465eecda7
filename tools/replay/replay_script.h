// The replay file of morvisk-replay: which keys are down from which pass of
// the main loop on, and when the window closes.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct ReplayLine {
    int lineNumber;             // in the file, from 1
    int64_t pass;               // the pass from which the line holds
    bool quit;                  // the window closes at this pass
    std::vector<uint8_t> keys;  // set-1 scan codes held from this pass on
};

struct ReplayScript {
    std::vector<ReplayLine> lines;  // passes strictly rising
    int64_t closePass;              // the pass whose PumpMessages reports close
};

// Reads a replay. On a malformed file returns false with `error` saying
// "line N: what is wrong".
bool ParseReplay(std::istream& in, ReplayScript& script, std::string& error);

// A key name (A-Z, 0-9, SPACE, RETURN, ESCAPE, LEFT, RIGHT, UP, DOWN, #N) to
// its set-1 scan code; false for anything else.
bool KeyCodeFromName(const std::string& name, int& code);
