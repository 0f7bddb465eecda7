/*
 * Test picture helpers. WriteBmpOf calls colourAt once for each pixel into a row-major 0xRRGGBB
 * buffer, top row first, and passes it to WriteBmpFile. ReadPng uses libpng's simplified png_image
 * API to decode into packed 8-bit RGB, then packs each triple into one 0xRRGGBB value. Failures
 * give false or an empty picture rather than throwing.
 */
#include "support/pictures.h"

#include <png.h>

#include <filesystem>

#include "platform/picture_files.h"

bool WriteBmpOf(const std::string& path, int width, int height,
                const std::function<uint32_t(int x, int y)>& colourAt) {
    // Rejected before the size_t multiply below, where a negative int would become a huge count.
    if (width <= 0 || height <= 0)
        return false;
    const std::filesystem::path file = path;
    // Folder errors are swallowed; only WriteBmpFile's result is returned.
    std::error_code error;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), error);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                colourAt(x, y);
    return WriteBmpFile(path.c_str(), width, height, pixels.data());
}

PngPicture ReadPng(const std::string& path) {
    PngPicture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    // The format must be set before PNG_IMAGE_SIZE, which uses it: RGB gives 3 bytes per pixel,
    // and stride 0 means packed rows.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    // Sizes are set only after a good read, so any failure returns width 0 and no pixels.
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(rgb.size() / 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] =
            (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    return picture;
}
