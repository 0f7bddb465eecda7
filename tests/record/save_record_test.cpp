// The save record: its 40-byte file image, odd files, counting, and a write
// that never leaves a broken file behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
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

// ---- Another copy of the game saved meanwhile ---------------------------------

// This run loaded `start`; another copy then saved `other`; this run plays
// and clears, then saves. Both runs' plays and clears are in the file.
TEST_F(Record, TwoCopiesOfTheGameAreBothCounted) {
    struct Case {
        const char* name;
        std::vector<int32_t> start, other;
        int playsHere;
        bool clearHere;
        std::vector<int32_t> expected;  // easy plays, clears, first clear
    };
    const Case cases[] = {
        // The other copy played twice; this one plays three times.
        {"plays add up", {5, 1, 2}, {7, 1, 2}, 3, false, {10, 1, 2}},
        // This run's first clear is on its own second play: the number
        // it saw, as if it had run alone.
        {"first clear here", {0, 0, 0}, {4, 0, 0}, 2, true, {6, 1, 2}},
        // The other copy cleared first: its first clear stays.
        {"first clear there", {0, 0, 0}, {3, 1, 3}, 1, true, {4, 2, 3}},
        // Nothing else wrote: exactly what this run counted.
        {"alone", {1, 0, 0}, {1, 0, 0}, 1, true, {2, 1, 2}},
        // The sums wrap like the counters do.
        {"wrapping", {INT32_MAX, 0, 0}, {INT32_MIN, 0, 0}, 1, false, {INT32_MIN + 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = [](const std::vector<int32_t>& easy, uint8_t seen, int32_t hardest) {
            return Image(seen, {easy[0], easy[1], easy[2], 0, 0, 0, hardest, 0, 0});
        };
        WriteBytes("save/save.dat", file(c.start, 0, 0));
        LoadSaveRecord();
        WriteBytes("save/save.dat", file(c.other, 1, 9));  // the other copy's save
        for (int i = 0; i < c.playsHere; i++)
            CountPlay(kDifficultyEasy);
        if (c.clearHere)
            RecordClear(kDifficultyEasy);
        WriteSaveRecord();
        // The other copy's opening mark and hardest plays stay too.
        EXPECT_EQ(ReadBytes("save/save.dat"), file(c.expected, 1, 9));
    }
}

// ---- Files that cannot be read --------------------------------------------------

// Runs `body` in a child process, as an unprivileged user when `asNobody`
// (permissions do not bind root), with a time limit so that a hang fails.
// Its stderr comes back through a pipe, out of reach of any limit the body
// sets on files. The status is the child's exit status, -1 if it died, or
// kCannotDropRoot if it could not give root up.
constexpr int kCannotDropRoot = 77;

struct ChildRun {
    int status = -1;
    std::string said;  // stderr
};

template <typename Body>
ChildRun RunInChild(bool asNobody, Body body) {
    ChildRun run;
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::fflush(nullptr);
    pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        alarm(20);
        const uid_t nobody = 65534;
        if (asNobody && geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(kCannotDropRoot);
        body();
        _exit(0);
    }
    close(fds[1]);
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        run.said.append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const fs::perms kReadableByAll =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
const fs::perms kWritableByAll =
    kReadableByAll | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
const fs::perms kOpenFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;

// A save.dat that exists but cannot be read is never replaced by a fresh
// record, and a FIFO there never holds the game up.
TEST_F(Record, AnUnreadableSaveIsKeptAndNeverBlocks) {
    struct Case {
        const char* name;
        void (*make)();
        const char* reason;
    };
    const Case cases[] = {
        {"no read permission",
         [] {
             WriteBytes("save/save.dat", Image(0, {500, 0, 0, 0, 0, 0, 0, 0, 0}));
             fs::permissions("save/save.dat", fs::perms::owner_write);
         },
         "Permission denied"},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("save/save.dat", 0666), 0); }, "FIFO"},
        {"a folder", [] { fs::create_directories("save/save.dat/keep"); }, "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("save");
        fs::create_directories("save");
        fs::permissions(dir.path(), kOpenFolder);
        fs::permissions("save", fs::perms::all);
        c.make();
        const auto before = fs::status("save/save.dat").type();
        const std::vector<uint8_t> bytes = fs::is_regular_file("save/save.dat")
                                               ? ReadBytes("save/save.dat")
                                               : std::vector<uint8_t>{};
        const auto [status, said] = RunInChild(true, [] {
            LoadSaveRecord();
            if (saveRecord.easyPlays != 0)
                _exit(3);  // nothing was read
            CountPlay(kDifficultyEasy);
            WriteSaveRecord();
        });
        if (status == kCannotDropRoot)
            GTEST_SKIP() << "cannot give root up here";
        EXPECT_EQ(status, 0) << "killed by the time limit: the game hung";
        EXPECT_EQ(fs::status("save/save.dat").type(), before);
        if (fs::is_regular_file("save/save.dat")) {
            fs::permissions("save/save.dat", fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(ReadBytes("save/save.dat"), bytes);
        }
        EXPECT_NE(said.find("save/save.dat"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

// ---- Failures to save -----------------------------------------------------------

// Whatever stops the save, one line says where and why, the old record
// stays whole, and no temporary file is left behind.
TEST_F(Record, EveryFailureToSaveIsToldAndKeepsTheOldRecord) {
    struct Case {
        const char* name;
        void (*make)();
        bool asNobody;
        bool diskFull;
        const char* reason;
    };
    const Case cases[] = {
        {"save.dat is a folder",
         [] {
             fs::remove("save/save.dat");
             fs::create_directories("save/save.dat/keep");
         },
         false, false, "folder"},
        {"save is a file",
         [] {
             fs::remove_all("save");
             WriteBytes("save", {1, 2, 3});
         },
         false, false, "save is not a folder"},
        {"the disk is full", [] {}, false, true, "File too large"},
        // Root may write anything, but not a file with no write bit at all.
        {"a read-only save.dat, as root", [] { fs::permissions("save/save.dat", kReadableByAll); },
         false, false, "read-only"},
        {"a read-only save.dat", [] { fs::permissions("save/save.dat", kReadableByAll); }, true,
         false, "read-only"},
        {"a read-only save folder",
         [] {
             fs::permissions("save/save.dat", kWritableByAll);
             fs::permissions("save", kOpenFolder & ~fs::perms::owner_write);
         },
         true, false, "Permission denied"},
        {"a read-only game folder",
         [] {
             fs::remove_all("save");
             fs::permissions(".", kOpenFolder & ~fs::perms::owner_write);
         },
         true, false, "Permission denied"},
    };
    const std::vector<uint8_t> old = Image(1, {3, 1, 2, 0, 0, 0, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(dir.path(), fs::perms::all);
        fs::remove_all("save");
        WriteBytes("save/save.dat", old);
        ResetSaveRecord();
        saveRecord.easyPlays = 4;
        fs::permissions(dir.path(), kOpenFolder);
        c.make();
        const auto [status, said] = RunInChild(c.asNobody, [&] {
            if (c.diskFull) {  // no file may grow past 10 bytes
                struct rlimit limit = {10, 10};
                std::signal(SIGXFSZ, SIG_IGN);
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            WriteSaveRecord();
        });
        fs::permissions(dir.path(), fs::perms::all);
        if (fs::is_directory("save"))
            fs::permissions("save", fs::perms::all);
        if (status == kCannotDropRoot)
            GTEST_SKIP() << "cannot give root up here";
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind("morvisk: cannot save to save/save.dat: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        if (fs::is_regular_file("save/save.dat")) {
            EXPECT_EQ(ReadBytes("save/save.dat"), old);
        }
        if (fs::is_directory("save")) {
            for (const auto& entry : fs::directory_iterator("save"))
                EXPECT_EQ(entry.path().filename(), "save.dat") << "left behind";
        }
    }
}

// Nothing left at any name in save/ can block the save: the temporary file
// always gets a fresh name.
TEST_F(Record, LeftoversInTheSaveFolderDoNotBlockTheSave) {
    fs::create_directories("save/save.dat.tmp/keep");
    ASSERT_EQ(mkfifo("save/.save.dat.tmp", 0666), 0);
    WriteBytes("save/.save.dat.XXXXXX", {1});
    saveRecord.hardestPlays = 2;
    ::testing::internal::CaptureStderr();
    WriteSaveRecord();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadBytes("save/save.dat"), Image(0, {0, 0, 0, 0, 0, 0, 2, 0, 0}));
    EXPECT_TRUE(fs::exists("save/save.dat.tmp/keep"));
    EXPECT_EQ(std::distance(fs::directory_iterator("save"), fs::directory_iterator{}), 4);
}

// The new record keeps the old file's permissions; a new file gets the
// usual ones.
TEST_F(Record, TheSaveKeepsItsMode) {
    for (fs::perms mode :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        WriteBytes("save/save.dat", std::vector<uint8_t>(40, 0));
        fs::permissions("save/save.dat", mode);
        saveRecord.easyPlays++;
        WriteSaveRecord();
        EXPECT_EQ(fs::status("save/save.dat").permissions(), mode);
        EXPECT_EQ(ReadBytes("save/save.dat")[4], saveRecord.easyPlays);
    }
    fs::remove_all("save");
    const mode_t mask = umask(022);
    WriteSaveRecord();
    umask(mask);
    EXPECT_EQ(fs::status("save/save.dat").permissions(), kReadableByAll | fs::perms::owner_write);
}

// A save.dat that is a symbolic link stays one: the record is read through
// it and written to the file it leads to.
TEST_F(Record, ALinkedSaveIsWrittenThroughTheLink) {
    WriteBytes("elsewhere/real.dat", Image(0, {6, 0, 0, 0, 0, 0, 0, 0, 0}));
    fs::create_directories("save");
    fs::create_symlink("../elsewhere/real.dat", "save/save.dat");
    LoadSaveRecord();
    EXPECT_EQ(saveRecord.easyPlays, 6);
    CountPlay(kDifficultyEasy);
    WriteSaveRecord();
    EXPECT_TRUE(fs::is_symlink("save/save.dat"));
    EXPECT_EQ(ReadBytes("elsewhere/real.dat"), Image(0, {7, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::distance(fs::directory_iterator("elsewhere"), fs::directory_iterator{}), 1);
}

}  // namespace
