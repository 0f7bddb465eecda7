// morvisk-gen-levels LEVELS_DIR DATA_DIR
//
// Turns every level source LEVELS_DIR/NAME.txt into DATA_DIR/fmf/NAME.fmf.
// A faulty source stops the build with a message that names its line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "level_source.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so no newlines are translated and the parser handles any '\r' itself.
bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // Written beside the target and renamed, so a failed write never leaves a
    // half map where the game looks for one.
    fs::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::rename(partial, path, ec);
    return !ec;
}

}  // namespace

// Exit status is 2 for a wrong command line, 1 when a folder cannot be used or any source fails,
// and 0 when every map was written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: morvisk-gen-levels LEVELS_DIR DATA_DIR\n";
        return 2;
    }
    const fs::path levelsDir = argv[1];
    const fs::path fmfDir = fs::path(argv[2]) / "fmf";

    std::vector<fs::path> sources;
    std::error_code ec;
    // With the error_code form, a missing or unreadable folder leaves ec set instead of throwing,
    // and the check below reports it.
    for (const auto& entry : fs::directory_iterator(levelsDir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            sources.push_back(entry.path());
    }
    if (ec) {
        std::cerr << "morvisk-gen-levels: cannot read " << levelsDir << ": " << ec.message()
                  << "\n";
        return 1;
    }
    if (sources.empty()) {
        std::cerr << "morvisk-gen-levels: no level sources (*.txt) in " << levelsDir << "\n";
        return 1;
    }
    // directory_iterator gives no fixed order; sorting makes the builds and messages come in the
    // same order on every run.
    std::sort(sources.begin(), sources.end());

    fs::create_directories(fmfDir, ec);
    if (ec) {
        std::cerr << "morvisk-gen-levels: cannot create " << fmfDir << ": " << ec.message() << "\n";
        return 1;
    }

    // A bad source is counted and the rest are still built, so one run reports every faulty
    // source.
    int failures = 0;
    for (const fs::path& source : sources) {
        std::string text;
        if (!ReadText(source, text)) {
            std::cerr << "morvisk-gen-levels: cannot read " << source << "\n";
            ++failures;
            continue;
        }
        LevelSource level;
        std::string error;
        if (!ParseLevelSource(text, source.stem().string(), level, error)) {
            std::cerr << "morvisk-gen-levels: " << error << "\n";
            ++failures;
            continue;
        }
        // level.name is the source's stem, so levels/easy.txt becomes fmf/easy.fmf.
        const fs::path target = fmfDir / (level.name + ".fmf");
        if (!WriteBytes(target, BuildFmf(level))) {
            std::cerr << "morvisk-gen-levels: cannot write " << target << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
