// Pictures for tests: BMP files painted by a function, PNG files read back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes a 24-bit BMP of width x height whose pixel (x, y) is colourAt(x, y)
// as 0xRRGGBB, making the folders on the way; false when it cannot be
// written.
bool WriteBmpOf(const std::string& path, int width, int height,
                const std::function<uint32_t(int x, int y)>& colourAt);

// A PNG file read as 0xRRGGBB pixels, row by row from the top.
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // empty when the file could not be read
};
PngPicture ReadPng(const std::string& path);
