// Shared helpers of the stage tests: FMF files made in memory, a private
// working folder with data/fmf/, fatal errors that throw, and characters in
// their set-up state.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "stage/character.h"

// Thrown by FatalError while a StageTest runs, carrying the message shown.
struct FatalErrorThrown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FmfSpec {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t layerCount = 1;
    uint8_t bitsPerCell = 8;
    std::vector<uint32_t> cells;  // every layer, row by row
    // When set, the header says this instead of the size of the cell bytes.
    bool forceDataSize = false;
    uint32_t dataSize = 0;
    char identifier[5] = "FMF_";
};

// The bytes of an FMF file: header, then the cells at bitsPerCell (8: one
// byte, otherwise 16-bit little-endian; 32 writes 16-bit too, as it is read).
std::vector<uint8_t> MakeFmf(const FmfSpec& spec);

// An 8-bit one-layer map drawn as text, one string per row, top first:
// '.' is 0, a digit is its value, 'G' is 6.
FmfSpec MapFromRows(const std::vector<std::string>& rows);

// Writes bytes to data/fmf/<name> under the test's working folder.
void WriteMapFile(const std::string& name, const std::vector<uint8_t>& bytes);

// Loads rows as the current map through the file reader (LoadMapFile).
void LoadRows(const std::vector<std::string>& rows);

// A character as stage setup leaves it, at (x, y), with no keys.
Character MakeCharacter(int32_t playerNo, float x, float y);

// Runs UpdateCharacter with the given keys; returns its jumps and crushes.
StageEvents Step(Character& c, int left = 0, int right = 0, int jump = 0);

// Every global the stage touches back to program start, a started headless
// platform with no pictures, an empty data/fmf/ in the process's private
// working folder, and FatalError throwing FatalErrorThrown instead of
// ending the process.
void ResetStageWorld();
