// Keyed and centred pictures drawn by their opaque runs and per-call column
// tables give exactly the pixels of the plain per-pixel drawing, which is
// kept here as the reference: every key pattern, clip edge, scale, mirror
// and opacity below is compared pixel by pixel over the whole screen.
#include <cmath>
#include <vector>

#include "platform_fixture.h"

namespace {

constexpr uint32_t kBack = 0x102030;
constexpr int kWidth = 48;
constexpr int kHeight = 40;

// Key pixels that make every kind of run: a fully keyed row, runs touching
// both edges, lone pixels, a keyed column, a checkered corner.
TestPicture KeyedPicture() {
    std::vector<std::pair<int, int>> green;
    for (int x = 0; x < kWidth; ++x)
        green.push_back({x, 3});
    for (int y = 0; y < kHeight; ++y) {
        if (y != 3)
            green.push_back({17, y});
        if (y % 5 == 0 && y != 0)
            green.push_back({0, y}), green.push_back({kWidth - 1, y});
    }
    for (int y = 20; y < 30; ++y) {
        for (int x = 30; x < 40; ++x) {
            if ((x + y) % 2 == 0)
                green.push_back({x, y});
        }
    }
    green.push_back({5, 10});
    return MakeDistinctPicture(kWidth, kHeight, green);
}

bool IsKey(uint32_t pixel) { return pixel == 0x00ff00; }

uint32_t Blend(uint32_t dst, uint32_t src, int opacity) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t s = (src >> shift) & 0xffu, d = (dst >> shift) & 0xffu;
        out |= ((s * uint32_t(opacity) + d * uint32_t(255 - opacity) + 127u) / 255u) << shift;
    }
    return out;
}

void Put(std::vector<uint32_t>& screen, int64_t px, int64_t py, uint32_t src, int opacity) {
    uint32_t& dst = screen[size_t(py) * kScreenWidth + size_t(px)];
    dst = opacity >= 255 ? src : Blend(dst, src, opacity);
}

std::vector<uint32_t> ReferenceBlit(const TestPicture& p, int x, int y, bool keyed, int opacity) {
    std::vector<uint32_t> screen(size_t(kScreenWidth) * kScreenHeight, kBack);
    for (int r = 0; r < p.height; ++r) {
        for (int c = 0; c < p.width; ++c) {
            const int64_t px = int64_t(x) + c, py = int64_t(y) + r;
            if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight)
                continue;
            if (!(keyed && IsKey(p.At(c, r))))
                Put(screen, px, py, p.At(c, r), opacity);
        }
    }
    return screen;
}

// Every screen pixel sampled at its centre, turned back, unscaled, in 16.16
// fixed point as platform.h describes.
std::vector<uint32_t> ReferenceCentred(const TestPicture& p, int x, int y, double scale,
                                       double angle, bool keyed, bool mirrored, int opacity) {
    std::vector<uint32_t> screen(size_t(kScreenWidth) * kScreenHeight, kBack);
    const int64_t a = std::llround(std::cos(angle) / scale * 65536.0);
    const int64_t b = std::llround(std::sin(angle) / scale * 65536.0);
    for (int64_t py = 0; py < kScreenHeight; ++py) {
        for (int64_t px = 0; px < kScreenWidth; ++px) {
            const int64_t dx2 = 2 * (px - x) + 1, dy2 = 2 * (py - y) + 1;
            const int64_t column = (p.width * 65536 + a * dx2 + b * dy2) >> 17;
            const int64_t row = (p.height * 65536 - b * dx2 + a * dy2) >> 17;
            if (column < 0 || column >= p.width || row < 0 || row >= p.height)
                continue;
            const uint32_t src = p.At(int(mirrored ? p.width - 1 - column : column), int(row));
            if (!(keyed && IsKey(src)))
                Put(screen, px, py, src, opacity);
        }
    }
    return screen;
}

// The first differing pixel, for a readable failure.
::testing::AssertionResult SameScreen(const std::vector<uint32_t>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (HeadlessBackBuffer()[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is "
                   << std::hex << HeadlessBackBuffer()[i] << ", expected " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

using DrawRunsTest = PlatformTest;

TEST_F(DrawRunsTest, BlitMatchesPerPixelDrawingAtEveryClipEdge) {
    const TestPicture picture = KeyedPicture();
    SetColourKey(0, 255, 0);
    const int image = LoadImageFile(WriteBmp("runs.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    const struct {
        int x, y;
    } places[] = {{100, 50}, {-20, 10}, {-47, -39}, {620, 460}, {600, -5}, {5, 470}, {640, 0}};
    for (const auto& place : places) {
        for (bool keyed : {false, true}) {
            for (int opacity : {255, 128}) {
                SCOPED_TRACE(::testing::Message() << place.x << "," << place.y << " keyed " << keyed
                                                  << " opacity " << opacity);
                FillScreen(kBack);
                SetBlending(opacity < 255 ? 1 : 0, opacity);
                BlitImage(place.x, place.y, image, keyed);
                SetBlending(0, 0);
                EXPECT_TRUE(SameScreen(ReferenceBlit(picture, place.x, place.y, keyed, opacity)));
            }
        }
    }
}

TEST_F(DrawRunsTest, CentredMatchesPerPixelSampling) {
    const TestPicture picture = KeyedPicture();
    SetColourKey(0, 255, 0);
    const int image = LoadImageFile(WriteBmp("centred.bmp", picture).c_str(), 0);
    ASSERT_NE(image, -1);
    const struct {
        int x, y;
        double scale, angle;
    } cases[] = {
        {200, 240, 0.8, 0.0},  {320, 200, 1.0, 0.0},        {10, 5, 2.5, 0.0},
        {635, 478, 0.5, 0.0},  {300, 300, 1.3, 0.0},        {100, 100, 1.0, 0.7},
        {50, 60, 0.8, -2.0},   {320, 240, 3.0, 3.14159265}, {-10, 240, 1.0, 0.0},
        {320, 240, 0.01, 0.0},
    };
    for (const auto& c : cases) {
        for (bool keyed : {false, true}) {
            for (bool mirrored : {false, true}) {
                for (int opacity : {255, 100}) {
                    SCOPED_TRACE(::testing::Message()
                                 << c.x << "," << c.y << " scale " << c.scale << " angle "
                                 << c.angle << " keyed " << keyed << " mirrored " << mirrored
                                 << " opacity " << opacity);
                    FillScreen(kBack);
                    SetBlending(opacity < 255 ? 1 : 0, opacity);
                    BlitImageCentred(c.x, c.y, c.scale, c.angle, image, keyed, mirrored);
                    SetBlending(0, 0);
                    EXPECT_TRUE(SameScreen(ReferenceCentred(picture, c.x, c.y, c.scale, c.angle,
                                                            keyed, mirrored, opacity)));
                }
            }
        }
    }
}

}  // namespace

namespace {

// The clear is carried out lazily and skipped only when a picture covers
// every pixel: what shows must be the same as with an eager clear.
TEST_F(DrawRunsTest, AClearShowsWhereverTheNextPictureLeavesAGap) {
    TestPicture full;
    full.width = kScreenWidth;
    full.height = kScreenHeight;
    full.pixels.assign(size_t(kScreenWidth) * kScreenHeight, 0x405060);
    full.pixels[size_t(100) * kScreenWidth + 200] = 0x00ff00;  // one key pixel
    SetColourKey(0, 255, 0);
    const int image = LoadImageFile(WriteBmp("full.bmp", full).c_str(), 0);
    ASSERT_NE(image, -1);
    const struct {
        int x, y, keyed, opacity;
        uint32_t atKey, atCorner;  // pixel (200, 100) and (639, 479) afterwards
    } cases[] = {
        {0, 0, 1, 255, 0x000000, 0x405060},  // the key pixel shows the clear
        {0, 0, 0, 255, 0x00ff00, 0x405060},  // unkeyed: every pixel drawn
        {1, 0, 0, 255, 0x405060, 0x405060},  // a column left over
        {0, 0, 0, 128, 0x008000, 0x202830},  // blended over the clear
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " keyed " << c.keyed << " " << c.opacity);
        FillScreen(kBack);
        SetWindowBackground(0, 0, 0);
        ClearBackBuffer();
        SetBlending(c.opacity < 255 ? 1 : 0, c.opacity);
        BlitImage(c.x, c.y, image, c.keyed);
        SetBlending(0, 0);
        EXPECT_EQ(Pixel(200, 100), c.atKey);
        EXPECT_EQ(Pixel(639, 479), c.atCorner);
        EXPECT_EQ(Pixel(0, 0), c.x == 0 ? Pixel(5, 5) : 0x000000u);
    }
}

}  // namespace
