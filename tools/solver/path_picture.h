// A picture of a whole map with the way each character took over it.
#pragma once

#include <string>
#include <vector>

struct PathPoint {
    float x, y;   // map pixels
    bool jumped;  // the character took off in this frame
};

struct PathMarks {
    std::vector<PathPoint> player1;
    std::vector<PathPoint> player2;
};

// Draws the map at half size (16 pixels a cell), player 1's way in cyan and
// player 2's in magenta, take-offs as small squares. False when the file
// cannot be written.
bool WritePathPicture(const std::string& path, const PathMarks& marks, std::string& error);
