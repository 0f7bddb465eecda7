// Loading pictures: the colour key, cutting into cells and failures.
#include "platform_fixture.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

// Each cell is blitted over a screen filled with this colour, so a pixel still holding it was
// skipped by the colour key.
constexpr uint32_t kBack = 0x0000ff;

using PlatformImagesTest = PlatformTest;

// Cells are numbered row by row: cell c sits at column c % 3 and row c / 3. So pixel (5, 0) is (1,
// 0) of cell 1, and pixel (11, 5) is the corner (3, 2) of cell 5, which starts at (8, 3).
TEST_F(PlatformImagesTest, CellsAreCutRowByRowWithTheirOwnKeyMask) {
    // The key is set before loading because each picture takes the key that is in force when it is
    // loaded.
    SetColourKey(0, 255, 0);
    // 3 columns x 2 rows of 4 x 3 cells; one green pixel in cells 1 and 5.
    TestPicture sheet = MakeDistinctPicture(12, 6, {{5, 0}, {11, 5}});
    std::string path = WriteBmp("cells.bmp", sheet);
    int handles[6] = {};
    // Six cells, three across and two down, each 4 by 3, written into handles. A return of 0 means
    // success.
    ASSERT_EQ(LoadImageCells(path.c_str(), 6, 3, 2, 4, 3, handles, 0), 0);
    for (int cell = 0; cell < 6; ++cell) {
        SCOPED_TRACE(cell);
        ASSERT_NE(handles[cell], -1);
        FillScreen(kBack);
        BlitImage(100, 50, handles[cell], 1);
        // This is where the cell starts in the sheet; for example, cell 4 gives (4, 3).
        const int sx = (cell % 3) * 4, sy = (cell / 3) * 3;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                uint32_t want = sheet.At(sx + x, sy + y);
                // A pixel in the key colour leaves the background; every other pixel shows the
                // sheet exactly.
                EXPECT_EQ(Pixel(100 + x, 50 + y), want == 0x00ff00 ? kBack : want);
            }
        }
        // The pixel just right of the cell and the one just below it are untouched, so each handle
        // covers exactly 4 by 3 pixels.
        EXPECT_EQ(Pixel(104, 50), kBack);
        EXPECT_EQ(Pixel(100, 53), kBack);
    }
    // The two green pixels really were in the cells that skip them.
    FillScreen(kBack);
    // With the last argument 1 the key hides the green pixel; with 0 the same handle draws it.
    BlitImage(0, 0, handles[1], 1);
    EXPECT_EQ(Pixel(1, 0), kBack);
    BlitImage(0, 0, handles[1], 0);
    EXPECT_EQ(Pixel(1, 0), 0x00ff00u);
}

// The key is fixed into each handle at load time: the green-keyed copy hides pixel 0, the
// red-keyed copy hides pixel 1, and the later key changes neither.
TEST_F(PlatformImagesTest, TheKeyIsTakenWhenThePictureIsLoaded) {
    TestPicture picture = MakeDistinctPicture(2, 1);
    picture.pixels = {0x00ff00, 0xff0000};
    std::string path = WriteBmp("key.bmp", picture);
    SetColourKey(0, 255, 0);
    int greenKeyed = LoadImageFile(path.c_str(), 0);
    SetColourKey(255, 0, 0);
    int redKeyed = LoadImageFile(path.c_str(), 0);
    SetColourKey(0, 0, 0);  // changes neither of them
    FillScreen(kBack);
    BlitImage(0, 0, greenKeyed, 1);
    BlitImage(0, 1, redKeyed, 1);
    EXPECT_EQ(Pixel(0, 0), kBack);
    EXPECT_EQ(Pixel(1, 0), 0xff0000u);
    EXPECT_EQ(Pixel(0, 1), 0x00ff00u);
    EXPECT_EQ(Pixel(1, 1), kBack);
}

// A missing file gives -1 and exactly one line on stderr that names the path.
TEST_F(PlatformImagesTest, MissingFileFailsWithOneWarningNamingIt) {
    ::testing::internal::CaptureStderr();
    int image = LoadImageFile("no/such/picture.bmp", 0);
    std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, -1);
    EXPECT_NE(warning.find("no/such/picture.bmp"), std::string::npos);
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);

    // The handles start as non-failure values so the test proves each one is overwritten with -1.
    int handles[4] = {1, 2, 3, 4};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadImageCells("no/such/sheet.bmp", 4, 4, 1, 8, 8, handles, 0), -1);
    warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("no/such/sheet.bmp"), std::string::npos);
    for (int h : handles)
        EXPECT_EQ(h, -1);
}

TEST_F(PlatformImagesTest, BadRequestsFail) {
    std::string path = WriteBmp("small.bmp", MakeDistinctPicture(8, 8));
    int handles[8];
    ::testing::internal::CaptureStderr();
    // Four cells across at 4 pixels each need 16 pixels, but the picture is 8 wide.
    EXPECT_EQ(LoadImageCells(path.c_str(), 4, 4, 1, 4, 4, handles, 0), -1);  // 16 wide > 8
    ::testing::internal::GetCapturedStderr();
    // Five cells cannot fit in a 2 by 2 grid.
    EXPECT_EQ(LoadImageCells(path.c_str(), 5, 2, 2, 4, 4, handles, 0), -1);  // 5 > 2 x 2
    EXPECT_EQ(LoadImageCells(path.c_str(), 0, 2, 2, 4, 4, handles, 0), -1);
    EXPECT_EQ(LoadImageCells(path.c_str(), 4, 2, 2, 4, 4, nullptr, 0), -1);
    EXPECT_EQ(LoadImageFile(nullptr, 0), -1);
    // Not a BMP at all.
    const std::string text = ScratchFile("not_a_picture.bmp");
    WriteText(text, "hello, not a bitmap");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadImageFile(text.c_str(), 0), -1);
    ::testing::internal::GetCapturedStderr();
    // A fitting request still works afterwards.
    EXPECT_EQ(LoadImageCells(path.c_str(), 4, 2, 2, 4, 4, handles, 0), 0);
}

}  // namespace
