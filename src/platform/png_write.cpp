// Writing a frame as a PNG picture (for tests, tools and screenshots).
#include "platform/headless.h"
#include "platform/picture_files.h"
#include "platform/platform.h"

bool SavePixelsPng(const char* path, const uint32_t* pixels) {
    return WritePngFile(path, kScreenWidth, kScreenHeight, pixels);
}
