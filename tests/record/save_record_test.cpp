// The save record: its 40-byte file image, odd files, counting, and a write
// that never leaves a broken file behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"
#include "record/save_record.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Int32Bytes(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// A 40-byte image from its fields, built independently of the game's code.
std::vector<uint8_t> Image(uint8_t seen, std::vector<int32_t> counters,
                           std::vector<uint8_t> padding = {0, 0, 0}) {
    std::vector<uint8_t> image = {seen, padding[0], padding[1], padding[2]};
    for (int32_t c : counters) {
        std::vector<uint8_t> b = Int32Bytes(c);
        image.insert(image.end(), b.begin(), b.end());
    }
    return image;
}

class Record : public ::testing::Test {
protected:
    void SetUp() override { ResetSaveRecord(); }
    ScratchDir dir;
};

TEST_F(Record, NoFolderNoFileStartsEmptyAndWritesExactly40Bytes) {
    saveRecord.easyPlays = 99;  // whatever was there before the load
    LoadSaveRecord();
    EXPECT_EQ(saveRecord.easyPlays, 0);
    WriteSaveRecord();
    EXPECT_EQ(ReadBytes("save/save.dat"), std::vector<uint8_t>(40, 0));
    EXPECT_FALSE(fs::exists("save/save.dat.tmp"));
}

TEST_F(Record, TheFileImageIsLittleEndianInTableOrder) {
    std::vector<uint8_t> image =
        Image(1, {0x01020304, -2, 3, 4, 5, 6, 7, 8, INT32_MIN}, {0xAA, 0xBB, 0xCC});
    WriteBytes("save/save.dat", image);
    LoadSaveRecord();
    EXPECT_EQ(saveRecord.openingSeen, 1);
    EXPECT_EQ(saveRecord.padding[1], 0xBB);
    EXPECT_EQ(saveRecord.easyPlays, 0x01020304);
    EXPECT_EQ(saveRecord.easyClears, -2);
    EXPECT_EQ(saveRecord.middleClears, 5);
    EXPECT_EQ(saveRecord.hardestFirstClear, INT32_MIN);
    fs::remove("save/save.dat");
    WriteSaveRecord();
    EXPECT_EQ(ReadBytes("save/save.dat"), image);
}

TEST_F(Record, ShortAndLongFiles) {
    struct Case {
        const char* name;
        size_t fileSize;
    };
    for (Case c : {Case{"10 bytes", 10}, Case{"60 bytes", 60}, Case{"empty", 0}}) {
        SCOPED_TRACE(c.name);
        ResetSaveRecord();
        std::vector<uint8_t> file(c.fileSize);
        for (size_t i = 0; i < file.size(); i++)
            file[i] = static_cast<uint8_t>(0x11 + i);
        WriteBytes("save/save.dat", file);
        LoadSaveRecord();
        WriteSaveRecord();
        // The bytes read come first, everything else stays zero.
        std::vector<uint8_t> expected(40, 0);
        for (size_t i = 0; i < 40 && i < file.size(); i++)
            expected[i] = file[i];
        EXPECT_EQ(ReadBytes("save/save.dat"), expected);
    }
}

TEST_F(Record, ATenByteFileGivesHalfOfEasyClears) {
    WriteBytes("save/save.dat", {1, 0, 0, 0, 5, 0, 0, 0, 0x34, 0x12});
    LoadSaveRecord();
    EXPECT_EQ(saveRecord.easyPlays, 5);
    EXPECT_EQ(saveRecord.easyClears, 0x1234);
    EXPECT_EQ(saveRecord.easyFirstClear, 0);
}

TEST_F(Record, AnOpeningMarkOf7IsKept) {
    WriteBytes("save/save.dat", Image(7, {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    LoadSaveRecord();
    EXPECT_NE(saveRecord.openingSeen, 0);
    WriteSaveRecord();
    EXPECT_EQ(ReadBytes("save/save.dat")[0], 7);
}

TEST_F(Record, PlaysClearsAndFirstClears) {
    LoadSaveRecord();
    // Three easy starts, a clear on the third, two more and another clear.
    for (int i = 0; i < 3; i++)
        CountPlay(kDifficultyEasy);
    RecordClear(kDifficultyEasy);
    CountPlay(kDifficultyEasy);
    CountPlay(kDifficultyEasy);
    RecordClear(kDifficultyEasy);
    EXPECT_EQ(saveRecord.easyPlays, 5);
    EXPECT_EQ(saveRecord.easyClears, 2);
    EXPECT_EQ(saveRecord.easyFirstClear, 3);
    // A first clear on the first start of the hardest gives 1; a middle
    // play never cleared keeps 0; the others are untouched.
    CountPlay(kDifficultyHardest);
    RecordClear(kDifficultyHardest);
    CountPlay(kDifficultyMiddle);
    EXPECT_EQ(saveRecord.hardestFirstClear, 1);
    EXPECT_EQ(saveRecord.hardestClears, 1);
    EXPECT_EQ(saveRecord.middlePlays, 1);
    EXPECT_EQ(saveRecord.middleClears, 0);
    EXPECT_EQ(saveRecord.middleFirstClear, 0);
    // Unknown difficulties change nothing.
    SaveRecord before = saveRecord;
    CountPlay(static_cast<Difficulty>(3));
    CountPlay(static_cast<Difficulty>(-1));
    RecordClear(static_cast<Difficulty>(7));
    EXPECT_EQ(std::memcmp(&before, &saveRecord, sizeof before), 0);
}

TEST_F(Record, ANegativeFirstClearIsNeverReplaced) {
    WriteBytes("save/save.dat", Image(0, {2, 1, -4, 0, 0, 0, 0, 0, 0}));
    LoadSaveRecord();
    CountPlay(kDifficultyEasy);
    RecordClear(kDifficultyEasy);
    EXPECT_EQ(saveRecord.easyFirstClear, -4);
    EXPECT_EQ(saveRecord.easyClears, 2);
}

TEST_F(Record, CountersWrapAtTheTopOfTheirRange) {
    saveRecord.middlePlays = INT32_MAX;
    saveRecord.middleClears = INT32_MAX;
    CountPlay(kDifficultyMiddle);
    RecordClear(kDifficultyMiddle);
    EXPECT_EQ(saveRecord.middlePlays, INT32_MIN);
    EXPECT_EQ(saveRecord.middleClears, INT32_MIN);
    EXPECT_EQ(saveRecord.middleFirstClear, INT32_MIN);
}

// Whatever goes wrong while writing, save/save.dat is the old record or the
// new one, never a broken one, and nothing crashes.
TEST_F(Record, AFailedWriteLeavesTheOldFile) {
    std::vector<uint8_t> old = Image(1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    WriteBytes("save/save.dat", old);
    LoadSaveRecord();
    saveRecord.easyPlays = 1000;

    // Something that is not ours stands where the new record is first written.
    fs::create_directories("save/save.dat.tmp/keep");
    WriteSaveRecord();
    EXPECT_EQ(ReadBytes("save/save.dat"), old);
    EXPECT_TRUE(fs::exists("save/save.dat.tmp/keep"));

    // The save file itself cannot be replaced: it is a folder.
    fs::remove_all("save");
    fs::create_directories("save/save.dat/keep");
    WriteSaveRecord();
    EXPECT_TRUE(fs::is_directory("save/save.dat/keep"));
    EXPECT_FALSE(fs::exists("save/save.dat.tmp"));

    // There is no folder to write into: "save" is a file.
    fs::remove_all("save");
    WriteBytes("save", {1, 2, 3});
    WriteSaveRecord();
    EXPECT_EQ(ReadBytes("save"), (std::vector<uint8_t>{1, 2, 3}));
}

// File and folder permissions do not bind root, so the write runs in a
// child that gives root up first. Returns false when that is not possible.
constexpr int kCannotDropRoot = 77;

bool WriteAsNobody() {
    pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        const uid_t nobody = 65534;
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(kCannotDropRoot);
        WriteSaveRecord();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDropRoot)
        return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write crashed";
    return true;
}

const fs::perms kOpenFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;

// An unprivileged write into the test folder, with `save` and `save.dat`
// given these permissions, must leave the old record in place.
void ExpectWriteAsNobodyKeepsRecord(const fs::path& folder, fs::perms saveFolder,
                                    fs::perms saveFile) {
    std::vector<uint8_t> old = Image(0, {3, 0, 0, 0, 0, 0, 0, 0, 0});
    WriteBytes("save/save.dat", old);
    saveRecord.easyPlays = 4;
    fs::permissions(folder, kOpenFolder);
    fs::permissions("save/save.dat", saveFile);
    fs::permissions("save", saveFolder);
    const bool ran = WriteAsNobody();
    fs::permissions("save", fs::perms::owner_all);
    if (!ran)
        GTEST_SKIP() << "cannot give root up here";
    EXPECT_EQ(ReadBytes("save/save.dat"), old);
    EXPECT_FALSE(fs::exists("save/save.dat.tmp"));
}

const fs::perms kReadableByAll =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
const fs::perms kWritableByAll =
    kReadableByAll | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

TEST_F(Record, AnUnwritableFolderChangesNothing) {
    // The file itself is writable: only the folder stands in the way.
    ExpectWriteAsNobodyKeepsRecord(dir.path(), kOpenFolder & ~fs::perms::owner_write,
                                   kWritableByAll);
}

// The folder is writable, so only the file's own permission keeps the
// rename from replacing it.
TEST_F(Record, AReadOnlySaveFileKeepsItsRecord) {
    ExpectWriteAsNobodyKeepsRecord(dir.path(), fs::perms::all, kReadableByAll);
}

TEST_F(Record, ALeftoverTemporaryFileIsReplaced) {
    WriteBytes("save/save.dat.tmp", std::vector<uint8_t>(17, 0xEE));
    saveRecord.hardestPlays = 2;
    WriteSaveRecord();
    EXPECT_EQ(ReadBytes("save/save.dat"), Image(0, {0, 0, 0, 0, 0, 0, 2, 0, 0}));
    EXPECT_FALSE(fs::exists("save/save.dat.tmp"));
}

}  // namespace
