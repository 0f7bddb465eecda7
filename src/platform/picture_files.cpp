#include "platform/picture_files.h"

#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// Far beyond any picture of the game, and small enough that no size below
// overflows.
constexpr size_t kMostPixels = size_t(1) << 28;

bool UsablePicture(const char* path, int width, int height, const uint32_t* pixels) {
    return path && pixels && width > 0 && height > 0 &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= kMostPixels;
}

// Three bytes a pixel, in the order given, rows `stride` bytes apart from
// the top (bottomUp: from the bottom).
std::vector<uint8_t> PackRows(int width, int height, const uint32_t* pixels, bool bgr,
                              size_t stride, bool bottomUp) {
    std::vector<uint8_t> bytes(stride * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        uint8_t* out = &bytes[stride * static_cast<size_t>(row)];
        const uint32_t* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint8_t r = static_cast<uint8_t>(in[x] >> 16);
            const uint8_t g = static_cast<uint8_t>(in[x] >> 8);
            const uint8_t b = static_cast<uint8_t>(in[x]);
            out[x * 3 + 0] = bgr ? b : r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = bgr ? r : b;
        }
    }
    return bytes;
}

// libpng's stream writer rather than its simplified one, which always adds
// a colour-space chunk: screenshots stay the files they have always been.
// Kept apart from the caller so that nothing with a destructor lives
// across the setjmp.
bool WritePngRows(std::FILE* file, int width, int height, int colourType, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// Rows of `channels` bytes a pixel from the top, `bytes` holding them all.
static bool WritePngBytes(const char* path, int width, int height, int colourType, int channels,
                          const uint8_t* bytes) {
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(bytes + y * stride);
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = WritePngRows(file, width, height, colourType, rows.data());
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        RemovePartialFile(path);
    return ok;
}

bool WritePngFile(const char* path, int width, int height, const uint32_t* pixels) {
    if (!UsablePicture(path, width, height, pixels))
        return false;
    const size_t stride = static_cast<size_t>(width) * 3;
    const std::vector<uint8_t> rgb = PackRows(width, height, pixels, false, stride, false);
    return WritePngBytes(path, width, height, PNG_COLOR_TYPE_RGB, 3, rgb.data());
}

bool WriteRgbaPngFile(const char* path, int width, int height, const uint8_t* rgba) {
    if (!path || !rgba || width <= 0 || height <= 0 ||
        static_cast<size_t>(width) * static_cast<size_t>(height) > kMostPixels)
        return false;
    return WritePngBytes(path, width, height, PNG_COLOR_TYPE_RGBA, 4, rgba);
}

void RemovePartialFile(const char* path) {
    struct stat info;
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode))
        std::remove(path);
}

// Written by hand: SDL_SaveBMP would leave the resolution out, and the
// game's pictures must come out byte for byte as they always have. A
// 54-byte header (BITMAPFILEHEADER and BITMAPINFOHEADER, 72 dpi), then the
// rows from the bottom, each padded to four bytes.
bool WriteBmpFile(const char* path, int width, int height, const uint32_t* pixels) {
    if (!UsablePicture(path, width, height, pixels))
        return false;
    constexpr uint32_t kHeaderBytes = 54;
    constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    const std::vector<uint8_t> rows = PackRows(width, height, pixels, true, stride, true);
    std::vector<uint8_t> file(kHeaderBytes, 0);
    const uint32_t imageBytes = static_cast<uint32_t>(rows.size());
    file[0] = 'B';
    file[1] = 'M';
    PutLittleEndian(file, 2, kHeaderBytes + imageBytes, 4);
    PutLittleEndian(file, 10, kHeaderBytes, 4);
    PutLittleEndian(file, 14, 40, 4);  // the size of BITMAPINFOHEADER
    PutLittleEndian(file, 18, static_cast<uint32_t>(width), 4);
    PutLittleEndian(file, 22, static_cast<uint32_t>(height), 4);  // positive: bottom-up
    PutLittleEndian(file, 26, 1, 2);                              // planes
    PutLittleEndian(file, 28, 24, 2);                             // bits per pixel
    PutLittleEndian(file, 34, imageBytes, 4);
    PutLittleEndian(file, 38, kPixelsPerMetre, 4);
    PutLittleEndian(file, 42, kPixelsPerMetre, 4);
    file.insert(file.end(), rows.begin(), rows.end());

    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        RemovePartialFile(path);
    return ok;
}
