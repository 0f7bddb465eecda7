// Pictures written as files: the BMP layout of the game's data, PNG colours,
// and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/picture_files.h"
#include "support/files.h"
#include "support/pictures.h"
#include "support/scratch_dir.h"

namespace {

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(at + static_cast<size_t>(i));
    return value;
}

TEST(PictureFiles, BmpHasTheLayoutOfTheGamesPictures) {
    // 3 x 2: rows of 9 bytes padded to 12, stored from the bottom.
    const uint32_t pixels[] = {0x010203, 0x040506, 0xff070809,  // the top byte is ignored
                               0x0a0b0c, 0x0d0e0f, 0x101112};
    const std::string path = ScratchFile("layout.bmp");
    ASSERT_TRUE(WriteBmpFile(path.c_str(), 3, 2, pixels));
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    struct Field {
        size_t at;
        int size;
        uint32_t value;
    } fields[] = {
        {2, 4, 78},  {6, 4, 0},  {10, 4, 54}, {14, 4, 40},   {18, 4, 3},    {22, 4, 2}, {26, 2, 1},
        {28, 2, 24}, {30, 4, 0}, {34, 4, 24}, {38, 4, 2835}, {42, 4, 2835}, {46, 4, 0}, {50, 4, 0},
    };
    for (const Field& f : fields)
        EXPECT_EQ(Le(file, f.at, f.size), f.value) << "offset " << f.at;
    const std::vector<uint8_t> rows(file.begin() + 54, file.end());
    // Each pixel is stored blue, green, red, so 0x010203 becomes 03 02 01 and the 0xff top byte of
    // 0xff070809 is dropped. 9 bytes of pixels are padded with three zeros to a 4-byte boundary.
    const std::vector<uint8_t> expected = {
        0x0c, 0x0b, 0x0a, 0x0f, 0x0e, 0x0d, 0x12, 0x11, 0x10, 0, 0, 0,  // bottom row
        0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0,  // top row
    };
    EXPECT_EQ(rows, expected);
}

// The width of 5 gives a row length with no tidy alignment. PNG keeps only 24 bits of colour, so
// the expected pixels are masked to the low three bytes before comparing.
TEST(PictureFiles, PngKeepsEveryColourOfAnyShape) {
    const int width = 5, height = 3;
    std::vector<uint32_t> pixels(width * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u);  // top bytes set too
    const std::string path = ScratchFile("colours.png");
    ASSERT_TRUE(WritePngFile(path.c_str(), width, height, pixels.data()));
    const PngPicture back = ReadPng(path);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    for (uint32_t& p : pixels)
        p &= 0xffffff;
    EXPECT_EQ(back.pixels, pixels);
}

TEST(PictureFiles, AFailureWritesNoFile) {
    const ScratchDir scratch(ScratchDir::kStayOutside, "pictures");
    const uint32_t pixel = 0x123456;
    const std::string inScratch = scratch / "picture";
    const std::string noFolder = scratch / "no/such/folder/picture";
    struct Case {
        const char* what;
        std::string path;
        int width, height;
        const uint32_t* pixels;
    } cases[] = {
        {"a missing folder", noFolder, 1, 1, &pixel},
        {"no pixels", inScratch, 1, 1, nullptr},
        {"no width", inScratch, 0, 1, &pixel},
        {"a negative height", inScratch, 1, -1, &pixel},
    };
    // Each case must fail for both writers and leave no file, partial or empty, at the target
    // path. The missing-folder case checks the nested path itself.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(WriteBmpFile(k.path.c_str(), k.width, k.height, k.pixels));
        EXPECT_FALSE(WritePngFile(k.path.c_str(), k.width, k.height, k.pixels));
        EXPECT_FALSE(std::filesystem::exists(k.path));
    }
    // A null path is refused before anything else is tried.
    EXPECT_FALSE(WriteBmpFile(nullptr, 1, 1, &pixel));
    EXPECT_FALSE(WritePngFile(nullptr, 1, 1, &pixel));
}

}  // namespace
