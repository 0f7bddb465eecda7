// The solver's search: which keys, frame by frame, bring both characters to
// a goal cell. Every frame is played by the game's own UpdateStage on the
// map that is loaded (SetupStage has run before Search is called).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/character.h"
#include "stage/stage.h"

// The keys of one stage frame, as bits.
enum FrameInputBits : uint8_t {
    kInputP1Left = 1 << 0,   // A
    kInputP1Right = 1 << 1,  // D
    kInputP2Left = 1 << 2,   // J
    kInputP2Right = 1 << 3,  // L
    kInputJump = 1 << 4,     // SPACE goes down in this frame
};

struct SearchSettings {
    int framesPerChoice = 3;  // a choice of keys holds this many frames
    int beamWidth = 250;      // states kept after each choice
    double secondsAllowed = 50.0;
    int extraFrames = 3600;  // after the scroll has stopped
    bool verbose = false;    // the best state of every choice on stderr
    // Only ways whose every key change may come this many frames early or
    // late (solver_jitter.h); 0 keeps any way.
    int jitter = 0;
};

// Everything of a stage frame that changes: the stage with its characters
// (the map does not change).
using StageSnapshot = StageState;

StageSnapshot CaptureStage();
void RestoreStage(const StageSnapshot& snapshot);
// Plays one stage frame with this input; returns the StageOutcome.
int32_t PlayStageFrame(uint8_t input);
// True when the search's look ahead finds a character of this state lost
// whichever way it steers (only while Search runs, which loads the map's
// cells for it).
bool LooksLost(const StageSnapshot& snapshot);

// The part of the map that the search covers: the rows that hold cells, as
// far as the file's data goes (every cell past it reads as Empty). A header
// that claims more cells than kMaxSearchCells (no level comes near) is
// refused.
constexpr int64_t kMaxSearchCells = int64_t(1) << 22;
struct SearchArea {
    int columns = 0;
    int rows = 0;
    int64_t heldCells = 0;
};
// The search area of the loaded map; false, saying why, for a map too big
// to search.
bool FindSearchArea(SearchArea& area, std::string& error);

struct SearchResult {
    bool cleared = false;
    std::vector<uint8_t> inputs;  // one per stage frame, up to the clearing one
    double seconds = 0.0;         // wall clock
    double cpuSeconds = 0.0;      // processor time
    int64_t framesPlayed = 0;     // stage frames simulated in all
    int64_t choices = 0;          // choice steps searched
    // The fewest distinct states that were still alive after a choice step,
    // and the frame at which that happened: the narrowest point of the level.
    int narrowestStates = 0;
    int narrowestFrame = 0;
    bool timedOut = false;
    int lastFrameReached = 0;  // how far the search got
};

// Searches from the current stage state (the state right after SetupStage).
SearchResult Search(const SearchSettings& settings);
