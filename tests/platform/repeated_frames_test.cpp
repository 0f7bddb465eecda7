// A frame whose drawing calls repeat the last frame's is not drawn again:
// it must leave the back buffer exactly as it was, and a frame that differs
// anywhere must come out exactly as if it were drawn from scratch.
#include <string>
#include <vector>

#include "platform/internal/core.h"
#include "platform_fixture.h"

namespace {

// What a frame draws; each variant below changes one thing of it.
struct Scene {
    int background = 0x20;  // grey level of the clear
    int pictureX = 10;
    int keyed = 1;
    int boxOpacity = 128;
    uint32_t boxColour = 0xc08040;
    double scale = 0.8;
    double angle = 0.3;
    const char* text = "Please press SPACE key!";
    bool centred = true;
    bool extraBox = false;
};

class RepeatedFramesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetColourKey(0, 255, 0);
        picture = LoadImageFile(
            WriteBmp("repeat.bmp", MakeDistinctPicture(48, 40, {{3, 3}, {4, 3}, {20, 30}})).c_str(),
            0);
        ASSERT_NE(picture, -1);
        font = GameFontFile();
        if (!font.empty())
            TextSetFontFile(font);
    }
    void Draw(const Scene& s) {
        SetWindowBackground(s.background, s.background, s.background);
        ClearBackBuffer();
        BlitImage(s.pictureX, 20, picture, s.keyed);
        SetBlending(1, s.boxOpacity);
        PaintBox(30, 30, 200, 120, s.boxColour, 1);
        SetBlending(0, 0);
        if (s.centred)
            BlitImageCentred(300, 200, s.scale, s.angle, picture, 1, 0);
        PrintText(40, 400, s.text, MakeColour(255, 255, 255), 0);
        if (s.extraBox)
            PaintBox(500, 400, 520, 420, 0x00ffff, 0);
    }
    std::vector<uint32_t> Shown() {
        const uint32_t* pixels = HeadlessBackBuffer();
        return std::vector<uint32_t>(pixels, pixels + kScreenWidth * kScreenHeight);
    }
    // The scene drawn with nothing to repeat.
    std::vector<uint32_t> Fresh(const Scene& s) {
        BackBufferPixels();  // a writer: the next frame is drawn in full
        Draw(s);
        return Shown();
    }
    int picture = -1;
    std::string font;
};

TEST_F(RepeatedFramesTest, ARepeatedFrameLeavesTheBufferAndItsEditionAsTheyWere) {
    const Scene scene;
    Draw(scene);
    const std::vector<uint32_t> first = Shown();
    const uint64_t edition = BackBufferEdition();
    Draw(scene);
    EXPECT_EQ(BackBufferEdition(), edition);
    EXPECT_EQ(Shown(), first);
    EXPECT_EQ(first, Fresh(scene));
}

TEST_F(RepeatedFramesTest, AFrameThatDiffersAnywhereComesOutAsIfDrawnFromScratch) {
    std::vector<Scene> variants(9);
    variants[0].background = 0x30;
    variants[1].pictureX = 11;
    variants[2].keyed = 0;
    variants[3].boxOpacity = 127;
    variants[4].boxColour = 0xc08041;
    variants[5].angle = 0.0;
    variants[6].text = "press A for see Result!";
    variants[7].centred = false;  // a call fewer in the middle
    variants[8].extraBox = true;  // a call more at the end
    const Scene base;
    for (size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "variant " << i);
        Draw(base);
        Shown();
        Draw(base);  // repeats, and is not looked at
        const uint64_t edition = BackBufferEdition();
        Draw(variants[i]);
        const std::vector<uint32_t> shown = Shown();
        if (i != 6 || !font.empty()) {  // without the face no text is drawn
            EXPECT_NE(BackBufferEdition(), edition);
        }
        EXPECT_EQ(shown, Fresh(variants[i]));
        // And back: the base frame after the variant is the base frame.
        Draw(base);
        EXPECT_EQ(Shown(), Fresh(base));
    }
}

// The text cache starts over after a few hundred strings: the calls of a
// repeated frame that draw from its masks are carried out before they go.
TEST_F(RepeatedFramesTest, TheTextCacheStartingOverInARepeatedFrame) {
    if (font.empty())
        GTEST_SKIP() << "the game folder has no font yet";
    const Scene scene;
    const std::vector<uint32_t> expected = Fresh(scene);
    for (int i = 0; i < 600; ++i) {
        Draw(scene);
        PrintText(700, 0, std::to_string(i).c_str(), 0, 0);  // a new string, off the screen
        ASSERT_EQ(Shown(), expected) << "string " << i;
    }
}

}  // namespace
