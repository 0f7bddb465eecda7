/*
 * Parses level source text into a LevelSource and turns that into FMF bytes. ParseLevelSource
 * reads line by line: header comments fill a 256-entry legend mapping each character to a cell
 * value, then each row is mapped through the legend into cells. Errors name the file and the line.
 * BuildFmf writes "FMF_", then the cell count, width and height as little-endian 32-bit numbers,
 * then four one-byte fields, then the cells unchanged.
 */
#include "level_source.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

constexpr uint8_t kChipSize = 32;
constexpr uint8_t kLayerCount = 1;
constexpr uint8_t kBitsPerCell = 8;

// The characters start in row 0 at x 48 and x 592: columns 1 and 18.
constexpr int kStartColumns[2] = {1, 18};

std::string LineError(const std::string& name, int lineNo, const std::string& what) {
    std::ostringstream out;
    out << name << ".txt:" << lineNo << ": " << what;
    return out.str();
}

// Unprintable characters are named by their number, e.g. a tab becomes "byte 9", so the message
// stays readable.
std::string Printable(char c) {
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    std::ostringstream out;
    out << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    return out.str();
}

// "; legend C = N words": true with the character and value when the comment
// is a legend line; a legend line that is malformed sets error.
bool ParseLegend(const std::string& comment, char& symbol, int& value, std::string& error) {
    std::istringstream in(comment);
    std::string word;
    in >> word;
    // Any other comment gives false with error left empty, which lets the caller tell a plain
    // comment from a malformed legend.
    if (word != "legend")
        return false;
    std::string symbolText, equals, valueText;
    in >> symbolText >> equals >> valueText;
    if (symbolText.size() != 1 || equals != "=" || valueText.empty()) {
        error = "a legend line reads '; legend C = N name'";
        return false;
    }
    char* end = nullptr;
    long parsed = std::strtol(valueText.c_str(), &end, 10);
    // The whole word must be the number: for "12a", strtol stops at 'a', so the value is refused.
    if (*end != '\0' || parsed < 0 || parsed > 255) {
        error = "legend value '" + valueText + "' is not a number from 0 to 255";
        return false;
    }
    symbol = symbolText[0];
    value = static_cast<int>(parsed);
    return true;
}

void PutLittle32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool ParseLevelSource(const std::string& text, const std::string& name, LevelSource& level,
                      std::string& error) {
    // -1 marks a character with no legend line. Real values are 0 to 255, so none can be mistaken
    // for it.
    int legend[256];
    for (int& v : legend)
        v = -1;
    level = LevelSource{};
    level.name = name;
    level.width = kLevelColumns;

    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool rowsStarted = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // Strips the '\r' of CRLF line ends, so such sources give the same row lengths.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == ';') {
            // Once rows have started, a ';' line is an error rather than a row, since ';' can
            // never be a cell.
            if (rowsStarted) {
                error =
                    LineError(name, lineNo, "comments belong in the header, before the first row");
                return false;
            }
            char symbol = 0;
            int value = 0;
            std::string legendError;
            // substr(1) drops the ';'. Because >> skips spaces, "; legend" and ";legend" both read
            // as a legend.
            if (ParseLegend(line.substr(1), symbol, value, legendError)) {
                if (symbol == ';') {
                    error = LineError(name, lineNo, "';' starts a comment and cannot be a cell");
                    return false;
                }
                // A later legend line for the same character overrides the earlier one.
                legend[static_cast<unsigned char>(symbol)] = value;
            } else if (!legendError.empty()) {
                error = LineError(name, lineNo, legendError);
                return false;
            }
            continue;
        }
        // Blank lines are skipped only before the first row. Later, an empty line counts as a row
        // of 0 cells and fails the width check.
        if (line.empty() && !rowsStarted)
            continue;  // blank lines in the header
        rowsStarted = true;
        if (line.size() != kLevelColumns) {
            error = LineError(name, lineNo,
                              "row has " + std::to_string(line.size()) +
                                  " cells, a row must have " + std::to_string(kLevelColumns));
            return false;
        }
        for (size_t column = 0; column < line.size(); ++column) {
            int value = legend[static_cast<unsigned char>(line[column])];
            if (value < 0) {
                error = LineError(name, lineNo,
                                  "unknown cell " + Printable(line[column]) + " in column " +
                                      std::to_string(column) + " (no legend line for it)");
                return false;
            }
            level.cells.push_back(static_cast<uint8_t>(value));
        }
        ++level.height;
    }
    if (level.height == 0) {
        error = name + ".txt: no rows";
        return false;
    }
    // The first kLevelColumns cells form row 0, so cells[column] is row 0 of that column. Height
    // is at least 1 here, so these cells exist.
    for (int column : kStartColumns) {
        if (level.cells[column] != 0) {
            error = name + ".txt: the start cell in row 0, column " + std::to_string(column) +
                    " must be empty";
            return false;
        }
    }
    return true;
}

std::vector<uint8_t> BuildFmf(const LevelSource& level) {
    // The cell count comes before width and height; a 15-row level of 20 columns gives 300.
    std::vector<uint8_t> out = {'F', 'M', 'F', '_'};
    PutLittle32(out, static_cast<uint32_t>(level.cells.size()));
    PutLittle32(out, level.width);
    PutLittle32(out, level.height);
    out.push_back(kChipSize);
    out.push_back(kChipSize);
    out.push_back(kLayerCount);
    out.push_back(kBitsPerCell);
    out.insert(out.end(), level.cells.begin(), level.cells.end());
    return out;
}
