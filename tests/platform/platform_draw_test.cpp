// Boxes, blending and pictures drawn on the software back buffer.
#include <climits>
#include <cmath>

#include "platform_fixture.h"

namespace {

// Neither colour can come from MakeDistinctPicture, whose red byte (4x + 3) is always odd.
// Counting either colour therefore never mistakes a picture pixel for it.
constexpr uint32_t kBack = 0x102030;
constexpr uint32_t kInk = 0xc08040;

// Counts matching pixels over the whole back buffer, so a stray pixel anywhere changes the count.
int CountPixels(uint32_t colour) {
    int count = 0;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
        count += HeadlessBackBuffer()[i] == colour;
    return count;
}

using PlatformDrawTest = PlatformTest;

// A filled box covers x1 to x2 - 1 and y1 to y2 - 1: 10,20 to 15,23 is 5 * 3 = 15 pixels. Clipping
// -5,-5 to 2,3 leaves columns 0 to 1 and rows 0 to 2, giving 6. 630,470 to 700,900 leaves 10 * 10.
// INT_MIN to INT_MAX clips to the full screen without overflowing.
TEST_F(PlatformDrawTest, FilledBoxCoversFirstCornerButNotSecond) {
    struct Case {
        int x1, y1, x2, y2;
        int area;
    };
    const Case cases[] = {
        {10, 20, 15, 23, 15},
        {0, 0, 640, 480, 640 * 480},
        {-5, -5, 2, 3, 6},          // clipped at the top-left
        {630, 470, 700, 900, 100},  // clipped at the bottom-right
        {10, 10, 10, 20, 0},        // no width
        {10, 10, 5, 20, 0},         // corners the wrong way round: nothing
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 640 * 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        FillScreen(kBack);
        PaintBox(c.x1, c.y1, c.x2, c.y2, kInk, 1);
        EXPECT_EQ(CountPixels(kInk), c.area);
        if (c.area > 0 && c.x1 >= 0 && c.y1 >= 0) {
            EXPECT_EQ(Pixel(c.x1, c.y1), kInk);
            // This checks the pixel left of the first corner stays background. When x1 is 0 there
            // is no such pixel, so it checks the corner itself again.
            EXPECT_EQ(Pixel(c.x1 - (c.x1 > 0), c.y1), c.x1 > 0 ? kBack : kInk);
        }
        // The last covered pixel is inked, and the pixel just past it in each direction is left
        // alone unless it would be off screen.
        if (c.area > 0 && c.x2 <= 640 && c.y2 <= 480) {
            EXPECT_EQ(Pixel(c.x2 - 1, c.y2 - 1), kInk);
            if (c.x2 < 640) {
                EXPECT_EQ(Pixel(c.x2, c.y2 - 1), kBack);
            }
            if (c.y2 < 480) {
                EXPECT_EQ(Pixel(c.x2 - 1, c.y2), kBack);
            }
        }
    }
}

// The outline spans columns 220 to 419 and rows 202 to 277. The top and bottom rows give 200
// pixels each. The sides add 74 each, because their corners are already counted: 548 in all.
TEST_F(PlatformDrawTest, OutlineIsTheEdgeOfTheSameBox) {
    FillScreen(kBack);
    PaintBox(220, 202, 420, 278, kInk, 0);
    EXPECT_EQ(CountPixels(kInk), 2 * 200 + 2 * 74);
    for (int x : {220, 300, 419}) {
        EXPECT_EQ(Pixel(x, 202), kInk);
        EXPECT_EQ(Pixel(x, 277), kInk);
        EXPECT_EQ(Pixel(x, 201), kBack);
        EXPECT_EQ(Pixel(x, 278), kBack);
    }
    EXPECT_EQ(Pixel(220, 240), kInk);
    EXPECT_EQ(Pixel(419, 240), kInk);
    EXPECT_EQ(Pixel(221, 240), kBack);
    EXPECT_EQ(Pixel(420, 240), kBack);
    EXPECT_EQ(Pixel(300, 240), kBack);
}

// An outline whose four edges all lie off screen draws nothing, even when the box covers the whole
// screen. With y from 5 to 7 the box is two rows tall, so its top and bottom edges are rows 5 and
// 6, each clipped to all 640 columns.
TEST_F(PlatformDrawTest, OutlinesFarOffScreenDrawNothing) {
    FillScreen(kBack);
    PaintBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk, 0);
    PaintBox(-10, -10, 650, 490, kInk, 0);
    EXPECT_EQ(CountPixels(kInk), 0);
    PaintBox(-10, 5, 650, 7, kInk, 0);  // two rows, clipped at both sides
    EXPECT_EQ(CountPixels(kInk), 2 * 640);
}

// Corners belong to both a row and a column of the outline. Blending them twice would make them
// lighter than the rest of the edge. The one-pixel box is one pixel that is at once every edge.
TEST_F(PlatformDrawTest, BlendedOutlinePaintsEachPixelOnce) {
    FillScreen(0x000000);
    SetBlending(1, 128);
    PaintBox(10, 10, 20, 20, 0xffffff, 0);
    PaintBox(30, 10, 31, 11, 0xffffff, 0);  // a one-pixel box
    SetBlending(0, 0);
    const uint32_t once = 0x808080;  // (255 * 128 + 127) / 255 = 128
    for (auto [x, y] :
         {std::pair{10, 10}, {19, 10}, {10, 19}, {19, 19}, {15, 10}, {10, 15}, {30, 10}}) {
        EXPECT_EQ(Pixel(x, y), once) << x << "," << y;
    }
    EXPECT_EQ(Pixel(15, 15), 0x000000u);
}

TEST_F(PlatformDrawTest, HalfBlendedGreyBoxOverKnownColours) {
    FillScreen(0x000000);
    PaintBox(100, 0, 200, 10, 0xc864ff, 1);
    SetBlending(1, 128);
    PaintBox(0, 0, 200, 10, 0x808080, 1);
    SetBlending(0, 0);
    EXPECT_EQ(Pixel(50, 5), 0x404040u);  // 128 over 0 -> 64
    // 128 * 128 + 200 * 127 -> 164; 128 * 128 + 100 * 127 -> 114; 255 -> 191
    EXPECT_EQ(Pixel(150, 5), 0xa472bfu);
    // Blending back off: opaque again.
    PaintBox(0, 20, 10, 30, 0x808080, 1);
    EXPECT_EQ(Pixel(5, 25), 0x808080u);
}

// The colour key is set before loading, so green pixels of the picture become keyed. A last
// argument of 1 skips them and 0 copies them. The first blit leaves 12 - 2 = 10 pixels and the
// second 12, hence 640 * 480 - 10 - 12 of background left.
TEST_F(PlatformDrawTest, BlitCopiesAllOrSkipsKeyedPixels) {
    SetColourKey(0, 255, 0);
    TestPicture picture = MakeDistinctPicture(4, 3, {{1, 0}, {3, 2}});
    int image = LoadImageFile(WriteBmp("blit.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(kBack);
    BlitImage(10, 20, image, 1);
    BlitImage(30, 20, image, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool green = picture.At(x, y) == 0x00ff00;
            EXPECT_EQ(Pixel(10 + x, 20 + y), green ? kBack : picture.At(x, y)) << x << "," << y;
            EXPECT_EQ(Pixel(30 + x, 20 + y), picture.At(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(CountPixels(kBack), 640 * 480 - 10 - 12);
}

// An 8 x 8 picture at -3,-5 shows its 5 x 3 lower-right part, so screen 0,0 is picture 3,5. At
// 636,476 only a 4 x 4 corner fits, ending at picture 3,3. The picture at -100 adds nothing.
TEST_F(PlatformDrawTest, BlitIsClippedAtEveryEdge) {
    TestPicture picture = MakeDistinctPicture(8, 8);
    int image = LoadImageFile(WriteBmp("clip.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(kBack);
    BlitImage(-3, -5, image, 0);
    BlitImage(636, 476, image, 0);
    BlitImage(-100, 100, image, 0);  // wholly off screen
    EXPECT_EQ(Pixel(0, 0), picture.At(3, 5));
    EXPECT_EQ(Pixel(4, 2), picture.At(7, 7));
    EXPECT_EQ(Pixel(639, 479), picture.At(3, 3));
    EXPECT_EQ(CountPixels(kBack), 640 * 480 - 5 * 3 - 4 * 4);
}

// Handle -1 returns -1 from both blit calls. Handles never returned by a load are ignored, and the
// full-screen count shows no pixel changed.
TEST_F(PlatformDrawTest, NoImageDrawsNothing) {
    FillScreen(kBack);
    EXPECT_EQ(BlitImage(0, 0, -1, 0), -1);
    EXPECT_EQ(BlitImageCentred(100, 100, 1.0, 0.0, -1, 1, 0), -1);
    BlitImage(0, 0, 0x100000 + 77, 0);  // never handed out
    BlitImage(0, 0, 12345, 0);
    EXPECT_EQ(CountPixels(kBack), 640 * 480);
}

// Where picture pixel (column, row) lands, for every screen pixel in a
// window around (cx, cy): -1 where the picture is not drawn.
struct Landing {
    // The start values lie outside any screen coordinate, so the first changed pixel replaces them
    // all. If nothing differs from the background they stay as they are.
    int minX = 9999, maxX = -9999, minY = 9999, maxY = -9999;
};

// Gives the smallest box holding every pixel not equal to back. This relies on no picture pixel
// matching back.
Landing Bounds(uint32_t back) {
    Landing l;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (Pixel(x, y) == back)
                continue;
            l.minX = std::min(l.minX, x);
            l.maxX = std::max(l.maxX, x);
            l.minY = std::min(l.minY, y);
            l.maxY = std::max(l.maxY, y);
        }
    }
    return l;
}

// A 48-pixel picture centred on 100 at scale 1 starts at 100 - 24 = 76 and ends at 76 + 47 = 123.
// Every pixel is then copied unchanged.
TEST_F(PlatformDrawTest, CentredBlitAtFullSizeLandsOnTheHalfSize) {
    TestPicture picture = MakeDistinctPicture(48, 48);
    int image = LoadImageFile(WriteBmp("c48.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(kBack);
    BlitImageCentred(100, 200, 1.0, 0.0, image, 1, 0);
    Landing l = Bounds(kBack);
    EXPECT_EQ(l.minX, 76);
    EXPECT_EQ(l.maxX, 123);
    EXPECT_EQ(l.minY, 176);
    EXPECT_EQ(l.maxY, 223);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(Pixel(76 + x, 176 + y), picture.At(x, y));
    }
}

TEST_F(PlatformDrawTest, CentredBlitAtScaleEightTenths) {
    TestPicture picture = MakeDistinctPicture(48, 48);
    int image = LoadImageFile(WriteBmp("c48s.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(kBack);
    BlitImageCentred(300, 250, 0.8, 0.0, image, 1, 0);
    // 38 pixels each way, from centre - 19 to centre + 18.
    Landing l = Bounds(kBack);
    EXPECT_EQ(l.minX, 281);
    EXPECT_EQ(l.maxX, 318);
    EXPECT_EQ(l.minY, 231);
    EXPECT_EQ(l.maxY, 268);
    // Screen pixel p samples picture column floor(24 + 1.25 * (p - 300 + 0.5)).
    EXPECT_EQ(Pixel(281, 231), picture.At(0, 0));
    EXPECT_EQ(Pixel(318, 268), picture.At(47, 47));
    EXPECT_EQ(Pixel(300, 250), picture.At(24, 24));
    EXPECT_EQ(Pixel(299, 249), picture.At(23, 23));
    // floor(24 + 1.25 * -9.5) = 12, floor(24 + 1.25 * 10.5) = 37
    EXPECT_EQ(Pixel(290, 260), picture.At(12, 37));
}

// The last argument 1 mirrors the picture left to right. Centred at 20,470, the 64-pixel picture
// spans x -12 to 51 and y 438 to 501, clipped to 0..51 and 438..479. Screen column x shows picture
// column 63 - (x + 12). The two background checks sit just right of and just above the drawn part.
TEST_F(PlatformDrawTest, CentredBlitMirrorsAndClips) {
    TestPicture picture = MakeDistinctPicture(64, 64);
    int image = LoadImageFile(WriteBmp("c64.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(kBack);
    BlitImageCentred(20, 470, 1.0, 0.0, image, 0, 1);
    for (int y = 438; y < 480; ++y) {
        for (int x = 0; x < 52; ++x) {
            ASSERT_EQ(Pixel(x, y), picture.At(63 - (x + 12), y - 438)) << x << "," << y;
        }
    }
    EXPECT_EQ(Pixel(52, 450), kBack);
    EXPECT_EQ(Pixel(10, 437), kBack);
}

// The picture is square, so a quarter turn keeps the same 76 to 123 bounds as an unturned one.
TEST_F(PlatformDrawTest, CentredBlitTurnsClockwise) {
    TestPicture picture = MakeDistinctPicture(48, 48);
    int image = LoadImageFile(WriteBmp("turn.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(kBack);
    BlitImageCentred(100, 100, 1.0, M_PI / 2, image, 0, 0);
    // A quarter turn clockwise: the top-left corner goes to the top-right,
    // the top-right to the bottom-right.
    EXPECT_EQ(Pixel(123, 76), picture.At(0, 0));
    EXPECT_EQ(Pixel(123, 123), picture.At(47, 0));
    EXPECT_EQ(Pixel(76, 76), picture.At(0, 47));
    Landing l = Bounds(kBack);
    EXPECT_EQ(l.minX, 76);
    EXPECT_EQ(l.maxX, 123);
}

// White at 128 over black gives 0x808080. The keyed green pixel is skipped by BlitImage with flag
// 1. The centred blit passes 0 there, so its green pixel is blended to half as 0x008000. That blit
// lands on 10,10 and 11,10.
TEST_F(PlatformDrawTest, BlendedBlitMixesWithTheBackground) {
    TestPicture picture = MakeDistinctPicture(2, 1);
    picture.pixels = {0xffffff, 0x00ff00};
    SetColourKey(0, 255, 0);
    int image = LoadImageFile(WriteBmp("blend.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    FillScreen(0x000000);
    SetBlending(1, 128);
    BlitImage(0, 0, image, 1);
    BlitImageCentred(11, 11, 1.0, 0.0, image, 0, 0);
    // Blending is switched back off before the pixels are read, which returns later drawing to
    // opaque.
    SetBlending(0, 255);
    EXPECT_EQ(Pixel(0, 0), 0x808080u);
    EXPECT_EQ(Pixel(1, 0), 0x000000u);  // keyed
    EXPECT_EQ(Pixel(10, 10), 0x808080u);
    EXPECT_EQ(Pixel(11, 10), 0x008000u);  // unkeyed green, half
}

}  // namespace
