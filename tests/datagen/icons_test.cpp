// The desktop icons that the picture generator makes from the window icon:
// every hicolor size, the key turned into alpha, enlargements as exact
// blocks and reductions as the mean of what they cover.
#include <png.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Square picture as RGBA bytes; size 0 with empty px marks a PNG that could not be read, which
// fails every caller's size assertion.
struct Rgba {
    int size = 0;
    std::vector<uint8_t> px;  // rows top first, 4 bytes a pixel
    // No bounds check; the byte offset is (y * size + x) * 4, e.g. (1, 2) in a 32-pixel icon
    // starts at byte (2 * 32 + 1) * 4 = 260.
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * size + size_t(x)) * 4]; }
};

Rgba ReadPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba out;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    // These check the file as stored (with an alpha channel, square) before the format is
    // overwritten below.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, unsigned(PNG_FORMAT_FLAG_ALPHA)) << path;
    EXPECT_EQ(image.width, image.height) << path;
    // Asking for RGBA before finish_read makes libpng convert whatever layout the file stores into
    // 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    out.px.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride of width * 4 bytes.
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) {
        out.px.clear();
        return out;
    }
    out.size = int(image.width);
    return out;
}

// The generator runs once for the whole suite: every test reads the same
// icons and the same window icon.
class Icons : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps concurrent runs apart, and remove_all clears what an earlier run
        // left behind.
        dir = fs::temp_directory_path() / ("morvisk-icons-" + std::to_string(getpid()));
        fs::remove_all(dir);
        const std::string generator =
            std::string("\"") + MORVISK_GAME_DIR "/morvisk-gen-pictures\"";
        const std::string icons = generator + " --icons \"" + (dir / "hicolor").string() + "\" app";
        const std::string data = generator + " \"" + (dir / "data").string() + "\"";
        generatorFault.clear();
        // The data run starts only if the icons run succeeded; generatorFault keeps the first
        // failing command, and SetUp fails every test with it.
        if (std::system(icons.c_str()) != 0)
            generatorFault = icons;
        else if (std::system(data.c_str()) != 0)
            generatorFault = data;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void SetUp() override { ASSERT_EQ(generatorFault, "") << "failed: " << generatorFault; }
    Rgba Load(int size) const {
        const std::string n = std::to_string(size);
        // For 48 this reads dir/hicolor/48x48/apps/app.png.
        return ReadPng(dir / "hicolor" / (n + "x" + n) / "apps" / "app.png");
    }
    static inline fs::path dir;
    static inline std::string generatorFault;  // the command that failed, if one did
};

TEST_F(Icons, TheOriginalSizeIsTheWindowIconWithTheKeyAsAlpha) {
    const Rgba icon = Load(32);
    ASSERT_EQ(icon.size, 32);
    std::ifstream in(dir / "data" / "graphic" / "icon.bmp", std::ios::binary);
    const std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(in), {}};
    // 54 header bytes plus 32 * 32 * 3 = 3072 pixel bytes.
    ASSERT_EQ(bmp.size(), 54u + 32 * 32 * 3);  // 24-bit, rows of 96 bytes: no padding
    int transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // BMP rows run bottom up, so icon row y is file row 31 - y; bytes are blue, green,
            // red, hence p[0] is compared with b[2].
            const uint8_t* b = &bmp[54 + (size_t(31 - y) * 32 + size_t(x)) * 3];  // bottom-up BGR
            const uint8_t* p = icon.At(x, y);
            const bool key = b[0] == 0 && b[1] == 255 && b[2] == 0;
            transparent += key;
            EXPECT_EQ(p[3], key ? 0 : 255) << x << "," << y;
            if (!key) {
                EXPECT_TRUE(p[0] == b[2] && p[1] == b[1] && p[2] == b[0]) << x << "," << y;
            }
        }
    // The icon must have both transparent and opaque pixels, so a missing or everywhere-applied
    // key fails.
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 32 * 32);
}

TEST_F(Icons, EnlargementsRepeatEachPixelAsASquare) {
    const Rgba art = Load(32);
    ASSERT_EQ(art.size, 32);
    for (int size : {64, 128, 256}) {
        const Rgba icon = Load(size);
        ASSERT_EQ(icon.size, size);
        // Scale is 2, 4 or 8; at 128 (scale 4) pixel (13, 6) must equal source pixel (3, 1).
        const int scale = size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(std::vector<uint8_t>(icon.At(x, y), icon.At(x, y) + 4),
                          std::vector<uint8_t>(art.At(x / scale, y / scale),
                                               art.At(x / scale, y / scale) + 4))
                    << size << ": " << x << "," << y;
    }
}

TEST_F(Icons, ReductionsAverageTheOpaquePixelsTheyCover) {
    const Rgba art = Load(32), icon = Load(16);
    ASSERT_EQ(art.size, 32);
    ASSERT_EQ(icon.size, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int sum[3] = {0, 0, 0}, opaque = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    // Each reduced pixel covers a 2 x 2 block; fully transparent source pixels add
                    // nothing to the colour sum.
                    const uint8_t* p = art.At(2 * x + i, 2 * y + j);
                    if (p[3] == 0)
                        continue;
                    ++opaque;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            const uint8_t* q = icon.At(x, y);
            // 0, 1/4, 1/2, 3/4 or all of the pixel covered.
            EXPECT_EQ(q[3], (opaque * 255 + 2) / 4) << x << "," << y;
            if (opaque == 0)
                continue;
            for (int c = 0; c < 3; ++c)  // the key's green never bleeds into an edge
                EXPECT_EQ(q[c], (sum[c] + opaque / 2) / opaque) << x << "," << y << " c" << c;
        }
}

TEST_F(Icons, EveryThemeSizeIsMade) {
    // 22, 24 and 48 are not whole multiples or halves of 32, so only their existence and size are
    // checked.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(Load(size).size, size) << size;
}

}  // namespace
