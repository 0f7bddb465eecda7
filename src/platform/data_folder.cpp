// Where the game's "data/..." files are read from. The game names every file
// as it lies in its game folder ("data/graphic/jem.bmp"); an installed game
// keeps that folder elsewhere, so the one prefix is swapped here and every
// loader reads through GameFilePath.
#include <string>

#include "platform/internal/core.h"
#include "platform/platform.h"

namespace {
constexpr const char kDataPrefix[] = "data/";
constexpr size_t kDataPrefixLength = sizeof(kDataPrefix) - 1;
std::string dataFolder;  // empty: files are read as named
}  // namespace

void SetDataFolder(const char* folder) { dataFolder = folder ? folder : ""; }

std::string GameFilePath(const char* path) {
    if (path == nullptr)
        return "";
    const std::string named = path;
    if (dataFolder.empty() || named.compare(0, kDataPrefixLength, kDataPrefix) != 0)
        return named;
    return dataFolder + "/" + named.substr(kDataPrefixLength);
}
