// A small game folder made by the tests: solid-colour pictures, silent
// sounds of chosen lengths, tiny maps and the text face. Plus reading the
// pictures that morvisk-replay saves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/replay_harness.h"
#include "support/pictures.h"

// ---- Pictures ------------------------------------------------------------------

// Colours of the fixture pictures (0xRRGGBB); none is the key colour.
constexpr uint32_t kTitleColour = 0x802020;
constexpr uint32_t kLogoColour = 0x208020;
constexpr uint32_t kBadgeColour = 0xE0E040;
constexpr uint32_t kGameOver1Colour = 0x2040C0;
constexpr uint32_t kGameOver2Colour = 0xC04020;
constexpr uint32_t kEndingColour = 0x40C0C0;
constexpr uint32_t kSlimeColour = 0x9020A0;

inline void WriteBmp(const std::string& path, int width, int height, uint32_t colour) {
    WriteBmpOf(path, width, height, [colour](int, int) { return colour; });
}

// ---- Sounds ----------------------------------------------------------------------

// `frames` silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz): 1152
// samples, about 26 ms, each. The platform tells MP3 from Ogg by content,
// so these also stand in for the .ogg files.
inline void WriteSilentSound(const std::string& path, int frames) {
    std::vector<uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    std::vector<uint8_t> file;
    for (int i = 0; i < frames; i++)
        file.insert(file.end(), frame.begin(), frame.end());
    WriteBytes(path, file);
}

// ---- Maps --------------------------------------------------------------------------

// Rows of a map, top first: '.' empty, '#' solid, 'X' deadly, 'G' goal.
// Rows shorter than 20 cells are filled with empty cells; the map is 20
// cells wide (the 640-pixel view) and at least 20 rows high.
inline void WriteMap(const std::string& name, std::vector<std::string> rows) {
    const uint32_t width = 20;
    while (rows.size() < 20)
        rows.push_back("");
    const uint32_t height = static_cast<uint32_t>(rows.size());
    std::vector<uint8_t> file = {'F', 'M', 'F', '_'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(width * height);
    put32(width);
    put32(height);
    file.insert(file.end(), {32, 32, 1, 8});
    for (const std::string& row : rows) {
        for (uint32_t c = 0; c < width; c++) {
            char cell = c < row.size() ? row[c] : '.';
            file.push_back(cell == '#' ? 1 : cell == 'X' ? 2 : cell == 'G' ? 6 : 0);
        }
    }
    WriteBytes("data/fmf/" + name, file);
}

// Both players stand on their start cells' goal: the stage is cleared in
// its first frame.
inline void WriteClearMap(const std::string& name) { WriteMap(name, {".G................G."}); }
// One player starts in a deadly cell, the other lands on the floor.
inline void WriteCrushMap(const std::string& name, int crushedPlayer) {
    std::string top(20, '.');
    top[crushedPlayer == 1 ? 1 : 18] = 'X';
    WriteMap(name, {top, "", std::string(20, '#')});
}
// Both players land on a floor two rows down; player 2's column has no
// floor and a deadly cell further down, where it falls to be crushed.
inline void WriteFallMap(const std::string& name) {
    std::string floor(20, '#');
    floor[18] = '.';
    std::string deadly(20, '.');
    deadly[18] = 'X';
    WriteMap(name, {"", "", floor, "", "", "", deadly});
}

// ---- The whole folder -------------------------------------------------------------

struct SoundLengths {
    int opening = 80;  // about 2 s
    int stage = 80;
    int gameOver = 40;  // about 1 s
    int ending = 80;
    int jump = 4;
    int crush = 4;
};

inline void InstallGameData(const SoundLengths& sounds = {}) {
    InstallFont();
    WriteBmp("data/graphic/title.bmp", 32, 32, kTitleColour);
    WriteBmp("data/graphic/logo.bmp", 16, 16, kLogoColour);
    WriteBmp("data/graphic/clear.bmp", 8, 8, kBadgeColour);
    WriteBmp("data/graphic/GAMEOVER_1.bmp", 8, 8, kGameOver1Colour);
    WriteBmp("data/graphic/GAMEOVER_2.bmp", 8, 8, kGameOver2Colour);
    WriteBmp("data/graphic/ending.bmp", 8, 8, kEndingColour);
    WriteBmp("data/graphic/slime_purple.bmp", 256, 64, kSlimeColour);
    const std::string music = "data/music/";
    WriteSilentSound(music + "オープニング.ogg", sounds.opening);
    WriteSilentSound(music + "main_bgm.ogg", sounds.stage);
    WriteSilentSound(music + "ゲームオーバー.ogg", sounds.gameOver);
    WriteSilentSound(music + "エンディング.ogg", sounds.ending);
    WriteSilentSound(music + "jump.ogg", sounds.jump);
    WriteSilentSound(music + "gusya.mp3", sounds.crush);
    std::filesystem::create_directories("data/fmf");
}

// A save file with these first clears (easy, middle, hardest) and mark.
inline void WriteSave(uint8_t openingSeen, int32_t easyFirst = 0, int32_t middleFirst = 0,
                      int32_t hardestFirst = 0) {
    std::vector<uint8_t> image(40, 0);
    image[0] = openingSeen;
    auto put = [&](int offset, int32_t v) {
        for (int i = 0; i < 4; i++)
            image[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put(12, easyFirst);
    put(24, middleFirst);
    put(36, hardestFirst);
    WriteBytes("save/save.dat", image);
}

// One signed 32-bit field of save/save.dat, by byte offset.
inline int32_t SavedField(int offset) {
    std::vector<uint8_t> image = ReadBytes("save/save.dat");
    if (image.size() != 40)
        return INT32_MIN;
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | image[offset + i];
    return static_cast<int32_t>(v);
}
constexpr int kEasyPlays = 4, kEasyClears = 8, kEasyFirstClear = 12;
constexpr int kMiddlePlays = 16, kMiddleClears = 20, kHardestPlays = 28;

// ---- Saved frames ------------------------------------------------------------------

// A saved 640 x 480 frame as XRGB8888, or empty if it cannot be read.
inline std::vector<uint32_t> ReadShot(const std::string& path) { return ReadPng(path).pixels; }

inline uint32_t PixelAt(const std::vector<uint32_t>& frame, int x, int y) {
    return frame.at(static_cast<size_t>(y) * 640 + static_cast<size_t>(x));
}

// The sound log lines of one pass, in order.
inline std::vector<std::string> SoundsOfPass(const ReplayResult& r, int64_t pass) {
    std::vector<std::string> lines;
    std::istringstream log(r.soundLog);
    std::string line;
    std::string prefix = std::to_string(pass) + " ";
    while (std::getline(log, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line.substr(prefix.size()));
    return lines;
}

// How many log lines contain `text`.
inline int CountSounds(const ReplayResult& r, const std::string& text) {
    int count = 0;
    std::istringstream log(r.soundLog);
    std::string line;
    while (std::getline(log, line))
        count += line.find(text) != std::string::npos;
    return count;
}

// The first pass whose column holds `value`, or -1.
inline int64_t FirstPassWith(const ReplayResult& r, const std::string& column,
                             const std::string& value) {
    for (size_t i = 0; i < r.rows.size(); i++)
        if (r.rows[i].at(column) == value)
            return static_cast<int64_t>(i);
    return -1;
}
