// Text in DotGothic16: Japanese glyphs, sizes, colours, blending and the
// cache of drawn strings.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/internal/core.h"
#include "platform_fixture.h"

namespace {

// Black means any non-black pixel is ink, and ink is counted by exact colour.
constexpr uint32_t kBack = 0x000000;

// The count and bounding box of the pixels of one colour. The start values make an empty box,
// since minX > maxX until a pixel is found.
struct Ink {
    int count = 0;
    int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
};

// Scans the whole screen through Pixel and grows the box around each pixel that matches exactly.
Ink FindInk(uint32_t colour) {
    Ink ink;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (Pixel(x, y) != colour)
                continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

// A copy of the whole back buffer, so two drawings can be compared pixel for pixel.
std::vector<uint32_t> Screen() {
    return std::vector<uint32_t>(HeadlessBackBuffer(),
                                 HeadlessBackBuffer() + kScreenWidth * kScreenHeight);
}

class PlatformTextTest : public PlatformTest {
protected:
    // Each text test is skipped when no font file is found. Otherwise the face is set and the
    // screen cleared before the test body runs.
    void SetUp() override {
        PlatformTest::SetUp();
        std::string font = GameFontFile();
        if (font.empty())
            GTEST_SKIP() << "the game folder has no font yet";
        TextSetFontFile(font);
        FillScreen(kBack);
    }
};

TEST_F(PlatformTextTest, JapaneseLineDrawsInsideItsBox) {
    // 11 full-width characters of 16 pixels and three '!' of 8.
    PrintText(100, 340, "上から天井が落ちてきた!!!", 0xffffff, 0);
    Ink ink = FindInk(0xffffff);
    EXPECT_GT(ink.count, 300);
    EXPECT_GE(ink.minX, 100);
    // The line is at most 100 + 176 + 24 = 300 pixels wide.
    EXPECT_LE(ink.maxX, 100 + 11 * 16 + 3 * 8);
    EXPECT_GT(ink.maxX, 100 + 10 * 16);  // it reaches the last characters
    EXPECT_GE(ink.minY, 340);
    EXPECT_LT(ink.maxY, 340 + 16);  // the em square: rows y .. y + 15
    // Every pixel is either full white or black, so the glyphs are drawn without grey edge pixels.
    EXPECT_EQ(ink.count + FindInk(kBack).count, kScreenWidth * kScreenHeight);
}

TEST_F(PlatformTextTest, KanjiHaveTheirOwnShapes) {
    // Each glyph drawn alone; a face without them would draw the same
    // replacement box for all three.
    std::vector<std::vector<uint32_t>> shots;
    // The third string is a private-use character. A face that falls back to the same box for
    // every character would make all three shots equal.
    for (const char* text : {"天", "井", "\xee\x80\x80" /* U+E000, not in the face */}) {
        FillScreen(kBack);
        PrintText(10, 10, text, 0xffffff, 0);
        shots.push_back(Screen());
    }
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[0], shots[2]);
    EXPECT_NE(shots[1], shots[2]);
    FillScreen(kBack);
    PrintText(10, 10, "天", 0xffffff, 0);
    EXPECT_GT(FindInk(0xffffff).count, 20);
}

TEST_F(PlatformTextTest, TwentyPixelFontIsLarger) {
    // A 20-pixel font. The other arguments are the values the game passes.
    int font20 = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1);
    ASSERT_NE(font20, -1);
    PrintFormattedWithFont(10, 10, 0xffffff, font20, "%s", "中級:sをおしてね");
    Ink big = FindInk(0xffffff);
    FillScreen(kBack);
    PrintFormatted(10, 10, 0xffffff, "%s", "中級:sをおしてね");
    Ink small = FindInk(0xffffff);
    ASSERT_GT(small.count, 0);
    EXPECT_GT(big.maxX - big.minX, small.maxX - small.minX);
    EXPECT_GT(big.maxY - big.minY, small.maxY - small.minY);
    EXPECT_GE(big.minY, 10);
    // A 20-pixel face keeps its rows within y .. y + 19.
    EXPECT_LT(big.maxY, 10 + 20);
    // A handle that was never created draws nothing and returns -1.
    EXPECT_EQ(PrintFormattedWithFont(10, 10, 0xffffff, 0x300000 + 50, "x"), -1);  // no such font
}

// The second call hits the cache of drawn strings, yet it uses its own colour: the same number of
// pixels, and no red left over.
TEST_F(PlatformTextTest, CachedTextTakesTheColourOfEachCall) {
    PrintText(20, 20, "Now Loading", 0xff0000, 0);
    Ink red = FindInk(0xff0000);
    FillScreen(kBack);
    PrintText(20, 20, "Now Loading", 0x0000ff, 0);
    Ink blue = FindInk(0x0000ff);
    EXPECT_GT(red.count, 0);
    EXPECT_EQ(blue.count, red.count);
    EXPECT_EQ(FindInk(0xff0000).count, 0);
}

// The formatted text must match the already-expanded string exactly, pixel for pixel.
TEST_F(PlatformTextTest, FormattedTextEqualsThePlainText) {
    PrintFormatted(30, 40, 0xffffff, "%d回 %s", 42, "ok");
    std::vector<uint32_t> formatted = Screen();
    FillScreen(kBack);
    PrintText(30, 40, "42回 ok", 0xffffff, 0);
    EXPECT_EQ(Screen(), formatted);
    // A text longer than any small buffer.
    std::string longText(300, 'W');
    FillScreen(kBack);
    PrintFormatted(0, 0, 0xffffff, "%s", longText.c_str());
    // 300 characters reach past x = 630, so the formatted output was not cut to a short buffer.
    EXPECT_GT(FindInk(0xffffff).maxX, 630);
}

// White blended at 128 over black must show as 0x808080 on at least ten pixels, with no full-white
// pixel left.
TEST_F(PlatformTextTest, BlendedTextIsHalfBright) {
    SetBlending(1, 128);
    PrintText(0, 0, "ABC", 0xffffff, 0);
    SetBlending(0, 0);
    EXPECT_GT(FindInk(0x808080).count, 10);
    EXPECT_EQ(FindInk(0xffffff).count, 0);
}

// A face file that is missing and one that is damaged: no text, and one
// warning that names the file and says which of the two it is.
TEST(PlatformTextMissingFont, DrawsNothingAndWarnsOnce) {
    // The process id in the name keeps parallel test runs from sharing one damaged file.
    const std::string damaged = (std::filesystem::temp_directory_path() /
                                 ("morvisk-damaged-" + std::to_string(getpid()) + ".ttf"))
                                    .string();
    std::ofstream(damaged, std::ios::binary) << "not a TrueType face";
    const struct {
        std::string file;
        const char* said;
    } cases[] = {
        {"no/such/font.ttf", "font file not found: no/such/font.ttf"},
        {damaged, "cannot read font "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case starts from a reset, so its warnings are counted on their own.
        PlatformResetForTests();
        TextSetFontFile(c.file);
        FillScreen(kBack);
        ::testing::internal::CaptureStderr();
        PrintText(0, 0, "abc", 0xffffff, 0);
        int font = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1);
        PrintFormattedWithFont(0, 20, 0xffffff, font, "%s", "def");
        std::string warnings = ::testing::internal::GetCapturedStderr();
        // The font handle is still created, but neither call draws anything, and the two calls
        // together print exactly one warning line.
        EXPECT_NE(font, -1);
        EXPECT_EQ(FindInk(0xffffff).count, 0);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1);
        EXPECT_NE(warnings.find(c.said), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.file), std::string::npos) << warnings;
    }
    // The damaged file is removed and the platform reset so that later tests start clean.
    std::filesystem::remove(damaged);
    PlatformResetForTests();
}

}  // namespace
