// Level sources: a text picture of a map, one character a cell, turned into
// the FMF file the game loads.
//
// A source is a comment header and then the rows of the map, top row first.
// Comment lines begin with ';'. A comment line of the form
//   ; legend C = N words...
// says that the character C stands for the cell value N (0..255); every
// character used in a row must have a legend line. Every row has exactly
// kLevelColumns characters (the width of the view).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kLevelColumns = 20;

struct LevelSource {
    std::string name;  // the file's stem, e.g. "easy"
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> cells;  // height rows of width cells, top row first
};

// Parses the text of a level source. On failure returns false and puts a
// message naming the line and the fault into error.
bool ParseLevelSource(const std::string& text, const std::string& name, LevelSource& level,
                      std::string& error);

// The FMF image of a level: "FMF_" header, one layer of 8-bit cells, 32 x 32
// chips, numbers little-endian.
std::vector<uint8_t> BuildFmf(const LevelSource& level);
