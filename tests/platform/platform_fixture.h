// Shared set-up for the platform tests: a fresh headless platform per test,
// small BMP files written on the spot, and looks at the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformResetForTests();
        HeadlessSelect();
        ASSERT_EQ(StartPlatform(), 0);
    }
    void TearDown() override { PlatformResetForTests(); }
};

// A picture in memory: width x height XRGB colours, row by row.
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Every pixel a different colour (none of them pure green; up to 64 x 64),
// except those
// listed in `green`, which are (0, 255, 0).
TestPicture MakeDistinctPicture(int width, int height,
                                const std::vector<std::pair<int, int>>& green = {});

// Writes a 24-bit BMP into the program's scratch folder; gives its path.
std::string WriteBmp(const char* name, const TestPicture& picture);

// A back buffer pixel.
uint32_t Pixel(int x, int y);
// Fills the whole back buffer with one colour.
void FillScreen(uint32_t colour);
// The DotGothic16 file of the built game folder, or "" when it is absent.
std::string GameFontFile();
