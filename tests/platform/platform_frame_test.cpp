// The frame loop's calls on the headless platform: clearing, presenting with
// the debug text, the clock, the keyboard, waiting for a key, PNG output and
// determinism across resets.
#include <cstdio>

#include "platform/internal/core.h"
#include "platform_fixture.h"
#include "support/pictures.h"
#include "support/scratch_dir.h"

namespace {

using PlatformFrameTest = PlatformTest;

std::vector<uint32_t> lastPresented;
int presentCount = 0;

void KeepPresented(const uint32_t* pixels, void*) {
    lastPresented.assign(pixels, pixels + kScreenWidth * kScreenHeight);
    ++presentCount;
}

std::vector<uint32_t> BackBufferCopy() {
    return std::vector<uint32_t>(HeadlessBackBuffer(),
                                 HeadlessBackBuffer() + kScreenWidth * kScreenHeight);
}

TEST_F(PlatformFrameTest, ClearUsesTheWindowBackground) {
    FillScreen(0x123456);
    EXPECT_EQ(ClearBackBuffer(), 0);
    EXPECT_EQ(Pixel(0, 0), 0x000000u);  // black until set
    SetWindowBackground(10, 200, 30);
    EXPECT_EQ(ClearBackBuffer(), 0);
    EXPECT_EQ(Pixel(0, 0), 0x0ac81eu);
    EXPECT_EQ(Pixel(639, 479), 0x0ac81eu);
    SetBlending(1, 10);  // clearing ignores blending
    ClearBackBuffer();
    EXPECT_EQ(Pixel(320, 240), 0x0ac81eu);
}

TEST_F(PlatformFrameTest, MakeColourPacksAndClamps) {
    EXPECT_EQ(MakeColour(128, 64, 0), 0x804000u);
    EXPECT_EQ(MakeColour(255, 255, 255), 0xffffffu);
    EXPECT_EQ(MakeColour(-4, 300, 7), 0x00ff07u);
}

TEST_F(PlatformFrameTest, DebugTextIsOnlyInThePresentedFrame) {
    std::string font = GameFontFile();
    if (font.empty())
        GTEST_SKIP() << "the game folder has no font yet";
    TextSetFontFile(font);
    HeadlessSetPresentHook(KeepPresented, nullptr);
    SetWindowBackground(0, 0, 255);
    ClearBackBuffer();
    std::vector<uint32_t> drawn = BackBufferCopy();

    PrintDebugText("[読み込み失敗]");  // the bracket reaches the top glyph row
    PresentFrame();
    EXPECT_EQ(BackBufferCopy(), drawn);  // the back buffer keeps the game's drawing
    int white = 0, black = 0, changedBelow = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            uint32_t p = lastPresented[size_t(y) * kScreenWidth + size_t(x)];
            white += p == 0xffffff;
            black += p == 0x000000;
            if (y >= 18 && p != 0x0000ff)
                ++changedBelow;
        }
    }
    EXPECT_GT(white, 50);
    EXPECT_GT(black, white / 2);  // the edge around every stroke
    EXPECT_EQ(changedBelow, 0);   // one line from the top-left
    // The glyphs start one pixel in, so their edge is not cut off.
    int edgeInTopRow = 0, inkInTopRow = 0;
    for (int x = 0; x < kScreenWidth; ++x) {
        edgeInTopRow += lastPresented[size_t(x)] == 0x000000;
        inkInTopRow += lastPresented[size_t(x)] == 0xffffff;
    }
    EXPECT_GT(edgeInTopRow, 0);
    EXPECT_EQ(inkInTopRow, 0);

    ClearDebugText();
    PresentFrame();
    EXPECT_EQ(lastPresented, drawn);
    EXPECT_EQ(presentCount, 2);
}

TEST_F(PlatformFrameTest, DebugTextLinesGoDownward) {
    std::string font = GameFontFile();
    if (font.empty())
        GTEST_SKIP() << "the game folder has no font yet";
    TextSetFontFile(font);
    HeadlessSetPresentHook(KeepPresented, nullptr);
    PrintDebugText("first\n");
    PrintDebugText("second");
    PresentFrame();
    int secondLineInk = 0;
    for (int y = 16; y < 34; ++y) {
        for (int x = 0; x < 100; ++x)
            secondLineInk += lastPresented[size_t(y) * kScreenWidth + size_t(x)] == 0xffffff;
    }
    EXPECT_GT(secondLineInk, 20);
}

TEST_F(PlatformFrameTest, ClockMovesOnlyWhenSleeping) {
    EXPECT_EQ(NowMs(), 0);
    SleepMs(16);
    SleepMs(0);
    SleepMs(-5);
    EXPECT_EQ(NowMs(), 16);
    EXPECT_EQ(HeadlessClockMs(), 16);
    HeadlessSetClockMs(0x80000000LL + 5);
    EXPECT_EQ(NowMs(), 5);  // masked to 31 bits
    HeadlessSetClockMs(0x7fffffffLL);
    EXPECT_EQ(NowMs(), 0x7fffffff);
}

TEST_F(PlatformFrameTest, KeyboardReadsWhatTheHostHolds) {
    uint8_t held[256] = {};
    held[30] = 1;
    held[57] = 200;  // any nonzero value is down
    HeadlessSetKeys(held);
    uint8_t keys[256];
    std::fill(std::begin(keys), std::end(keys), uint8_t(9));
    EXPECT_EQ(ReadKeyboard(keys), 0);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(keys[k], (k == 30 || k == 57) ? 1 : 0) << k;
}

// A host that holds SPACE for a few passes, lets go, then presses A.
struct KeyScript {
    int pass = 0;
    int releaseAt = 0;
    int pressAt = 0;
};

void PlayKeyScript(void* user) {
    auto* script = static_cast<KeyScript*>(user);
    uint8_t keys[256] = {};
    if (script->pass < script->releaseAt)
        keys[57] = 1;
    if (script->pass >= script->pressAt)
        keys[30] = 1;
    HeadlessSetKeys(keys);
    ++script->pass;
}

TEST_F(PlatformFrameTest, WaitAnyKeyWaitsForReleaseThenPress) {
    KeyScript script{0, 3, 6};
    HeadlessSetPumpHook(PlayKeyScript, &script);
    EXPECT_EQ(WaitAnyKey(), 0);
    // Passes 0-2 held (a sleep after each), 3 up (ends the first wait),
    // 4-5 up (a sleep after each), 6 pressed.
    EXPECT_EQ(script.pass, 7);
    EXPECT_EQ(HeadlessClockMs(), 5 * 16);
}

TEST_F(PlatformFrameTest, WaitAnyKeyEndsWhenTheWindowCloses) {
    KeyScript script{0, 1000, 1000};  // SPACE never let go
    HeadlessSetPumpHook(
        [](void* user) {
            PlayKeyScript(user);
            if (static_cast<KeyScript*>(user)->pass == 5)
                HeadlessRequestClose();
        },
        &script);
    EXPECT_NE(WaitAnyKey(), 0);
    EXPECT_EQ(script.pass, 5);
    EXPECT_NE(PumpMessages(), 0);
}

TEST_F(PlatformFrameTest, PumpCallsTheHookFirst) {
    int calls = 0;
    HeadlessSetPumpHook([](void* user) { ++*static_cast<int*>(user); }, &calls);
    EXPECT_EQ(PumpMessages(), 0);
    HeadlessSetPumpHook([](void*) { HeadlessRequestClose(); }, nullptr);
    EXPECT_NE(PumpMessages(), 0);  // the close made by the hook is seen at once
    EXPECT_EQ(calls, 1);
}

// The title and icon given before the start are the window's from its start.
TEST_F(PlatformFrameTest, TitleAndIconBeforeAndAfterStart) {
    StopPlatform();
    EXPECT_EQ(SetWindowIconResource(101), 0);
    EXPECT_EQ(SetWindowTitle("before"), 0);
    EXPECT_EQ(StartPlatform(), 0);
    EXPECT_STREQ(PlatformWindowTitle(), "before");
    EXPECT_EQ(PlatformIconResource(), 101);
    EXPECT_EQ(SetWindowTitle("Morvisk"), 0);
    EXPECT_STREQ(PlatformWindowTitle(), "Morvisk");
    PlatformResetForTests();
    EXPECT_STREQ(PlatformWindowTitle(), "");
    EXPECT_EQ(PlatformIconResource(), 0);
}

TEST_F(PlatformFrameTest, PngRoundTrip) {
    std::vector<uint32_t> frame(size_t(kScreenWidth) * kScreenHeight);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint32_t(i * 2654435761u) & 0xffffffu;
    frame[5] |= 0xff000000u;  // the unused top byte is not a colour
    const std::string path = ScratchFile("roundtrip.png");
    ASSERT_TRUE(SavePixelsPng(path.c_str(), frame.data()));
    const PngPicture back = ReadPng(path);
    EXPECT_EQ(back.width, kScreenWidth);
    EXPECT_EQ(back.height, kScreenHeight);
    frame[5] &= 0xffffffu;
    EXPECT_EQ(back.pixels, frame);
    EXPECT_FALSE(SavePixelsPng("/no/such/folder/x.png", frame.data()));
    EXPECT_FALSE(SavePixelsPng(path.c_str(), nullptr));
}

// A scene with every kind of drawing, from a fresh platform.
std::vector<uint32_t> DrawScene(const std::string& sheetPath, const std::string& font) {
    PlatformResetForTests();
    HeadlessSelect();
    StartPlatform();
    if (!font.empty())
        TextSetFontFile(font);
    SetWindowBackground(20, 40, 60);
    ClearBackBuffer();
    SetColourKey(0, 255, 0);
    int cells[8];
    EXPECT_EQ(LoadImageCells(sheetPath.c_str(), 8, 4, 2, 16, 16, cells, 0), 0);
    for (int i = 0; i < 40; ++i)
        BlitImage((i * 37) % 600, (i * 53) % 440, cells[i % 8], i % 2);
    BlitImageCentred(300, 200, 0.8, 0.0, cells[3], 1, 0);
    BlitImageCentred(310, 210, 1.0, 0.7, cells[5], 1, 1);
    SetBlending(1, 128);
    PaintBox(50, 100, 590, 350, MakeColour(128, 128, 128), 1);
    PrintText(60, 120, "総プレイ回数:3", MakeColour(255, 255, 255), 0);
    SetBlending(0, 0);
    int font20 = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1);
    PrintFormattedWithFont(70, 310, 0xffffff, font20, "%s", "上級:dをおしてね");
    PaintBox(45, 95, 595, 355, 0xffffff, 0);
    return BackBufferCopy();
}

TEST(PlatformDeterminism, SameSceneSamePixels) {
    TestPicture sheet = MakeDistinctPicture(64, 32, {{0, 0}, {17, 3}, {40, 20}, {63, 31}});
    std::string path = WriteBmp("scene.bmp", sheet);
    std::string font = GameFontFile();
    std::vector<uint32_t> first = DrawScene(path, font);
    std::vector<uint32_t> second = DrawScene(path, font);
    EXPECT_EQ(first, second);
    // The scene really drew something over the background.
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint32_t p) { return p != 0x14283c; }),
              10000);
    PlatformResetForTests();
}

}  // namespace
