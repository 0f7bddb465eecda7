/*
 * Whole-file reads and writes for tests on std::filesystem paths. Writers create any missing
 * parent folders and truncate before writing. Readers return whatever the stream yields, so a file
 * that cannot be opened reads as empty. InstallFont copies a fixed system font into data/font
 * under the current folder and reports success through an error_code instead of throwing.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A bare name has no parent, so no folder is made. This overload of create_directories throws on
// failure.
void MakeParentFolders(const fs::path& file) {
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
}

}  // namespace

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // On a stream that failed to open, the iterator starts at end, giving an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    MakeParentFolders(file);
    // trunc drops the old contents, so a shorter write leaves no stale tail bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& file, std::string_view text) {
    MakeParentFolders(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool InstallFont() {
    const char* face = "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
    std::error_code error;
    // copy_file overwrites error, so the result reports the copy. A failed folder creation shows
    // only as a failed copy.
    fs::create_directories("data/font", error);
    fs::copy_file(face, "data/font/DotGothic16-Regular.ttf", fs::copy_options::overwrite_existing,
                  error);
    return !error;
}
