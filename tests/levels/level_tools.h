// Helpers for the level tests: scratch folders, maps, and reading the
// traces and the save file the game's tools leave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

// The level tests' scratch folder: made fresh, not entered, removed with
// all it holds when the object goes.
struct ScratchFolder : ScratchDir {
    ScratchFolder() : ScratchDir(kStayOutside, "levels") {}
};

// An FMF map of 20 columns, 8-bit cells, from rows of cell values.
std::string MakeFmf(const std::vector<std::vector<uint8_t>>& rows);

// Makes workDir/data a game data folder: the game's own pictures, music and
// font, and the given map as data/fmf/easy.fmf (or all three shipped maps
// when mapBytes is empty).
void PrepareDataFolder(const std::string& workDir, const std::string& mapBytes);

// The scene column of every line of a morvisk-replay trace, in order, and
// the stage outcome column ("-" when the stage did not run).
struct TraceLine {
    int scene;
    std::string outcome;
};
std::vector<TraceLine> ReadTrace(const std::string& path);

// True when the scenes of the trace go through Playing, then Ending, then
// Title, in that order; the outcome of the last Playing line must be a clear.
bool TraceClearsTheStage(const std::vector<TraceLine>& trace, std::string& why);

// The 40-byte save record's fields as the game writes them.
struct SavedRecord {
    uint8_t openingSeen = 0;
    int32_t counts[3][3] = {};  // [difficulty][plays, clears, first clear]
};
bool ReadSavedRecord(const std::string& path, SavedRecord& record);
