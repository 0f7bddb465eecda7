/*
 * Helpers for the level tests that build FMF map bytes, prepare a data folder linked into the
 * game's own data, and read back what morvisk-replay leaves behind. ReadTrace turns the
 * tab-separated trace into scene and outcome pairs, and TraceClearsTheStage then checks their
 * order. ReadSavedRecord decodes the save file's counts.
 */
#include "level_tools.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string MakeFmf(const std::vector<std::vector<uint8_t>>& rows) {
    // Writes the lowest byte first, so the header fields are little-endian.
    auto little32 = [](uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    const uint32_t width = 20;
    const uint32_t height = static_cast<uint32_t>(rows.size());
    // For 3 rows the cell count is 20 * 3 = 60.
    std::string bytes = "FMF_" + little32(width * height) + little32(width) + little32(height);
    bytes += std::string("\x20\x20\x01\x08", 4);
    for (const auto& row : rows) {
        if (row.size() != width)
            throw std::runtime_error("a test map row must have 20 cells");
        bytes.append(row.begin(), row.end());
    }
    return bytes;
}

void PrepareDataFolder(const std::string& workDir, const std::string& mapBytes) {
    const fs::path gameData = fs::path(MORVISK_GAME_DIR) / "data";
    const fs::path data = fs::path(workDir) / "data";
    // An empty mapBytes links the whole data folder, so all shipped maps are used. Otherwise fmf
    // is a real folder that holds only the given map as easy.fmf, and the other folders are links.
    if (mapBytes.empty()) {
        fs::create_directory_symlink(gameData, data);
        return;
    }
    fs::create_directories(data / "fmf");
    for (const char* folder : {"graphic", "music", "font"})
        fs::create_directory_symlink(gameData / folder, data / folder);
    WriteText((data / "fmf" / "easy.fmf").string(), mapBytes);
}

std::vector<TraceLine> ReadTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::istringstream in(ReadText(path));
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> columns;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t'))
            columns.push_back(field);
        // Lines with fewer than 17 fields are skipped without an error. The scene is field 2 and
        // the outcome is field 16.
        if (columns.size() < 17)
            continue;
        lines.push_back({std::stoi(columns[2]), columns[16]});
    }
    return lines;
}

bool TraceClearsTheStage(const std::vector<TraceLine>& trace, std::string& why) {
    constexpr int kTitle = 0, kPlaying = 4, kGameOver = 5, kEnding = 6;
    size_t i = 0;
    while (i < trace.size() && trace[i].scene != kPlaying)
        ++i;
    if (i == trace.size()) {
        why = "the stage never started";
        return false;
    }
    // Only the first run of Playing lines is judged. At the end of this loop, i is past at least
    // one Playing line, so i - 1 below is that run's last line.
    while (i < trace.size() && trace[i].scene == kPlaying)
        ++i;
    if (i == trace.size() || trace[i].scene != kEnding) {
        why = i == trace.size() ? "the stage never ended"
                                : "the stage ended in scene " + std::to_string(trace[i].scene);
        return false;
    }
    if (trace[i - 1].outcome != "1") {
        why = "the last stage frame reported outcome " + trace[i - 1].outcome;
        return false;
    }
    while (i < trace.size() && trace[i].scene == kEnding)
        ++i;
    if (i == trace.size() || trace[i].scene != kTitle) {
        why = "the ending did not lead back to the title";
        return false;
    }
    // The game-over check covers the whole trace, not only the stage run.
    for (const TraceLine& line : trace) {
        if (line.scene == kGameOver) {
            why = "the game-over picture was shown";
            return false;
        }
    }
    return true;
}

bool ReadSavedRecord(const std::string& path, SavedRecord& record) {
    const std::string bytes = ReadText(path);
    // Any other size returns false and leaves the record unchanged.
    if (bytes.size() != 40)
        return false;
    auto at = [&](size_t offset) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bytes[offset + i]);
        return static_cast<int32_t>(v);
    };
    record.openingSeen = static_cast<uint8_t>(bytes[0]);
    // The fields follow byte 0 and three unread bytes. For example, clears of difficulty 1 sit at
    // 4 + 12 * 1 + 4 * 1 = 20.
    for (int d = 0; d < 3; ++d)
        for (int k = 0; k < 3; ++k)
            record.counts[d][k] = at(4 + 12 * d + 4 * k);
    return true;
}
