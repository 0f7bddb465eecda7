// Writing a frame as a PNG picture (for tests, tools and screenshots).
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

// Runs the libpng writer; kept apart from the caller so that nothing with a
// destructor lives across the setjmp.
bool WriteRows(FILE* file, png_bytep* rows) {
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
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool SavePixelsPng(const char* path, const uint32_t* pixels) {
    if (!path || !pixels)
        return false;
    std::vector<png_byte> rgb(size_t(kScreenWidth) * kScreenHeight * 3);
    std::vector<png_bytep> rows(kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        png_byte* row = rgb.data() + size_t(y) * kScreenWidth * 3;
        rows[size_t(y)] = row;
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint32_t p = pixels[size_t(y) * kScreenWidth + size_t(x)];
            row[x * 3 + 0] = png_byte(p >> 16);
            row[x * 3 + 1] = png_byte(p >> 8);
            row[x * 3 + 2] = png_byte(p);
        }
    }
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    bool ok = WriteRows(file, rows.data());
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(path);
    return ok;
}
