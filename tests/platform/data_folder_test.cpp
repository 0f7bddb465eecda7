// The data folder: a file the game names "data/..." is read from the folder
// that the start-up chose, and nothing else moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/internal/core.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Resets the data folder after each test so that later tests see names unchanged.
class DataFolder : public ::testing::Test {
protected:
    void TearDown() override { SetDataFolder(nullptr); }
};

TEST_F(DataFolder, OnlyTheDataPrefixMoves) {
    struct Case {
        const char* folder;
        const char* named;
        std::string opened;
    };
    // With a null or empty folder, names pass through as given. Otherwise only the "data/" prefix
    // is replaced: "database/x" does not match because the prefix ends at the slash, and
    // "/tmp/data/x" does not match because it does not start with the prefix.
    const Case cases[] = {
        {nullptr, "data/fmf/easy.fmf", "data/fmf/easy.fmf"},
        {"", "data/fmf/easy.fmf", "data/fmf/easy.fmf"},
        {"/usr/share/games/morvisk/data", "data/fmf/easy.fmf",
         "/usr/share/games/morvisk/data/fmf/easy.fmf"},
        {"/opt/assets", "data/music/ゲームオーバー.ogg", "/opt/assets/music/ゲームオーバー.ogg"},
        {"/opt/assets", "database/x", "database/x"},  // a longer name is not the folder
        {"/opt/assets", "save/save.dat", "save/save.dat"},
        {"/opt/assets", "/tmp/data/x", "/tmp/data/x"},
    };
    for (const Case& c : cases) {
        SetDataFolder(c.folder);
        // Streaming a null char pointer is undefined, so the message prints "(null)" instead.
        EXPECT_EQ(GameFilePath(c.named), c.opened) << (c.folder ? c.folder : "(null)");
    }
}

TEST_F(DataFolder, AMapIsReadFromTheChosenFolder) {
    const fs::path folder = fs::path(::testing::TempDir()) / "morvisk-data-folder-test";
    fs::create_directories(folder / "fmf");
    {
        std::FILE* out = std::fopen((folder / "fmf" / "easy.fmf").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("FMF!", out);
        std::fclose(out);
    }
    SetDataFolder(folder.c_str());
    // The game-style name reaching the file written above shows that the mapping is applied when
    // files are opened, not only in GameFilePath.
    const int file = FileRead_open("data/fmf/easy.fmf", 0);
    ASSERT_NE(file, -1);
    char bytes[4] = {};
    EXPECT_EQ(FileRead_read(bytes, 4, file), 0);
    EXPECT_EQ(std::string(bytes, 4), "FMF!");
    CloseKitFile(file);
    // Removing the folder lets the next run start from an empty directory.
    fs::remove_all(folder);
}

}  // namespace
