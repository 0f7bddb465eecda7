// A fresh temporary folder that a test works in: made and entered on
// construction, left and removed on destruction.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Changes the process-wide working directory. Two instances alive at once therefore nest, and each
// restores whatever folder was current when it was made. Copying is deleted, so each folder is
// left and removed only once.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvisk-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer ending in a NUL.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            std::abort();
        path_ = name.data();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    // The error_code overloads keep the destructor from throwing. It leaves the folder before
    // removing it.
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Creates any missing parent folders first and replaces any existing file.
inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The game's text face, copied into ./data/font so that text is drawn.
inline bool InstallFont() {
    const char* face = "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
    std::error_code error;
    std::filesystem::create_directories("data/font", error);
    std::filesystem::copy_file(face, "data/font/DotGothic16-Regular.ttf",
                               std::filesystem::copy_options::overwrite_existing, error);
    // False when the font file is missing or cannot be copied. Text is then not drawn.
    return !error;
}
