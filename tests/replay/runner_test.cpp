// The replay runner's own contract: its file format, passes, closing, the
// loading option, pictures and determinism.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

// Each test owns a ScratchDir for the fixture's lifetime; the relative paths used below, such as
// save/save.dat and good.txt, depend on it.
class Runner : public ::testing::Test {
protected:
    ScratchDir dir;
};

// The first line names pass 0 with no keys, and quit comes at pass 5, so passes 0 through 4 run:
// five rows, all on scene 0 and with no outcome. A 40-byte save is still written on the way out.
TEST_F(Runner, TwoLinesRunFivePassesOnTheTitleAndSave) {
    ReplayResult r = RunReplay("0\n5 quit\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.rows.size(), 5u) << r.traceText;
    EXPECT_EQ(r.Column("iter"), "0 1 2 3 4");
    EXPECT_EQ(r.Column("frame"), "0 1 2 3 4");
    EXPECT_EQ(r.Column("scene"), "0 0 0 0 0");
    EXPECT_EQ(r.Column("outcome"), "- - - - -");
    EXPECT_EQ(fs::file_size("save/save.dat"), 40u);
    // The header line is compared in full, so the column names and their order are part of the
    // trace format.
    EXPECT_EQ(r.traceText.substr(0, r.traceText.find('\n')),
              "iter\tframe\tscene\tscroll\tp1x\tp1y\tp1vy\tp1pose\tp1crushed\tp1goal\t"
              "p2x\tp2y\tp2vy\tp2pose\tp2crushed\tp2goal\toutcome");
}

// With three loading frames, passes 0 to 2 report scene 7 and the title appears from pass 3 on.
TEST_F(Runner, LoadingFramesKeepTheLoadsPending) {
    ReplayResult r = RunReplay("0\n5 quit\n", "--loading-frames 3");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.Column("scene"), "7 7 7 0 0");
}

// The last line's pass plus one more is run. For "0\n3 A\n" that is passes 0 to 3, which gives 4
// rows, and "7\n" gives 8. A file of only comments and blanks runs nothing, and neither does quit
// at pass 0. Every case still saves.
TEST_F(Runner, WithoutQuitTheWindowClosesOnePassAfterTheLastLine) {
    struct Case {
        const char* replay;
        size_t passes;
    };
    for (Case c : {Case{"0\n3 A\n", 4}, Case{"# only a comment\n\n", 0}, Case{"0 quit\n", 0},
                   Case{"7\n", 8}}) {
        SCOPED_TRACE(c.replay);
        ReplayResult r = RunReplay(c.replay);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.rows.size(), c.passes);
        EXPECT_EQ(fs::file_size("save/save.dat"), 40u);
    }
}

TEST_F(Runner, MalformedReplaysAreRejectedWithTheirLine) {
    struct Case {
        const char* replay;
        const char* where;
        const char* what;
    };
    const Case cases[] = {
        {"go\n", "line 1:", "pass number"},
        {"-1\n", "line 1:", "pass number"},
        {"1.5 A\n", "line 1:", "pass number"},
        {"99999999999\n", "line 1:", "pass number"},
        {"0\n# note\n\n0 A\n", "line 4:", "rise"},
        {"0\n5 A\n3\n", "line 3:", "rise"},
        {"0 FOO\n", "line 1:", "FOO"},
        {"0 a\n", "line 1:", "\"a\""},
        {"0 #256\n", "line 1:", "#256"},
        {"0 #\n", "line 1:", "unknown key"},
        {"2 quit A\n", "line 1:", "quit"},
        {"2 A quit\n", "line 1:", "quit"},
        {"0\n2 quit\n4\n", "line 3:", "quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        ReplayResult r = RunReplay(c.replay);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find(c.where), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find(c.what), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists("save")) << "the game must not have started";
        EXPECT_TRUE(r.rows.empty());
    }
}

// Line two ends in CR LF and line three separates with a tab; both must parse. #0 and #255 are the
// ends of the numeric key range, while #256 is rejected above.
TEST_F(Runner, EveryKeyNameIsAccepted) {
    ReplayResult r = RunReplay(
        "0 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z\n"
        "1 0 1 2 3 4 5 6 7 8 9 SPACE RETURN ESCAPE LEFT RIGHT UP DOWN #0 #255\r\n"
        "2\tquit\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.rows.size(), 2u);
}

// Each command must exit with 2, leave a message in err.txt and never reach the game, so no save
// folder appears. The list covers no file, a missing file, bad --shot and --loading-frames values,
// an unknown option, a second replay file and --trace without a file name.
TEST_F(Runner, BadCommandLinesExitWith2) {
    { std::ofstream("good.txt") << "0\n"; }
    const char* commands[] = {
        "",
        "missing.txt",
        "good.txt --shot 3",
        "good.txt --shot x:a.png",
        "good.txt --loading-frames -1",
        "good.txt --frobnicate",
        "good.txt good.txt",
        "good.txt --trace",
    };
    for (const char* args : commands) {
        SCOPED_TRACE(args);
        // The runner's path is single-quoted so that a game folder with spaces still works; stdout
        // is dropped and stderr kept for the check.
        std::string command = std::string("'") + MORVISK_GAME_DIR + "/morvisk-replay' " + args +
                              " >/dev/null 2>err.txt";
        int raw = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        EXPECT_FALSE(ReadText("err.txt").empty());
        EXPECT_FALSE(fs::exists("save"));
    }
}

// Runs morvisk-replay with these arguments where no file may grow past 0
// bytes, as on a full disk (its stderr comes back through a pipe, which the
// limit does not touch): the exit status and what it said.
std::pair<int, std::string> RunOnAFullDisk(const std::string& args) {
    // The limit is set in the shell and exec then replaces the shell with morvisk-replay, so the
    // limit binds the runner itself; 2>&1 sends its stderr into the popen pipe.
    const std::string command = std::string("sh -c \"ulimit -f 0; exec '") + MORVISK_GAME_DIR +
                                "/morvisk-replay' " + args + "\" 2>&1";
    std::string said;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    // A failed popen gives -1. That value has the low bits set, so WIFEXITED is false and the
    // status reported is -1.
    const int raw = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, said};
}

// An output that cannot be written is an error, never a quiet success; a
// save that cannot be written is told and the old record stays whole.
TEST_F(Runner, OutputsThatCannotBeWrittenFail) {
    // The linked data folder gives the replay music to log, so --sound-log has something to write.
    fs::create_directory_symlink(fs::path(MORVISK_GAME_DIR) / "data", "data");  // music to log
    { std::ofstream("replay.txt") << "0\n3 quit\n"; }
    // Forty bytes of 7 can be told apart from a fresh record, so a partial or replaced save would
    // show.
    const std::vector<uint8_t> record(40, 7);
    const struct {
        const char* args;
        int status;
        const char* said;
    } cases[] = {
        {"--trace trace.tsv", 2, "morvisk-replay: cannot write trace.tsv: File too large"},
        {"--sound-log sound.log", 2, "morvisk-replay: cannot write sound.log: File too large"},
        {"--shot 1:one.png", 2, "morvisk-replay: cannot write one.png"},
        {"", 0, "morvisk: cannot save to save/save.dat: File too large"},
    };
    // A trace, sound log or picture that cannot be written is fatal (status 2). A save that cannot
    // be written is only reported (status 0). In every case the old record must stay intact, with
    // no temporary file beside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        WriteBytes("save/save.dat", record);
        const auto [status, said] = RunOnAFullDisk(std::string("replay.txt ") + c.args);
        EXPECT_EQ(status, c.status) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(ReadBytes("save/save.dat"), record);
        EXPECT_EQ(std::distance(fs::directory_iterator("save"), fs::directory_iterator{}), 1)
            << "a temporary file left behind";
    }
}

// A picture that cannot be written through a link to a device leaves the
// link and the device alone: only a partial regular file is removed.
TEST_F(Runner, AFailedShotRemovesOnlyARegularFile) {
    // Writes to /dev/full fail with "no space left", which gives a failing output without filling
    // a real disk.
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    fs::create_symlink("/dev/full", "full.png");
    { std::ofstream("replay.txt") << "0\n3 quit\n"; }
    const std::string command = std::string("'") + MORVISK_GAME_DIR +
                                "/morvisk-replay' replay.txt --shot 1:full.png 2>err.txt";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    EXPECT_NE(ReadText("err.txt").find("cannot write full.png"), std::string::npos)
        << ReadText("err.txt");
    // The link must survive the failed shot; only a regular file the runner had begun may be
    // removed.
    EXPECT_TRUE(fs::is_symlink("full.png"));
}

// No output may write over the replay, the save file or another output.
TEST_F(Runner, OutputsMayNotOverwriteInputs) {
    // The second case spells the path as ./replay.txt, so the check must compare the files
    // themselves and not just the strings.
    const struct {
        const char* args;
        const char* said;
    } cases[] = {
        {"--trace replay.txt", "--trace replay.txt would overwrite the replay"},
        {"--shot 1:./replay.txt", "would overwrite the replay"},
        {"--sound-log save/save.dat", "would overwrite the save file"},
        {"--trace out.tsv --sound-log out.tsv", "--trace and --sound-log both write out.tsv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        WriteBytes("save/save.dat", std::vector<uint8_t>(40, 7));
        { std::ofstream("replay.txt") << "0\n3 quit\n"; }
        const std::string command = std::string("'") + MORVISK_GAME_DIR +
                                    "/morvisk-replay' replay.txt " + c.args +
                                    " >/dev/null 2>err.txt";
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        EXPECT_NE(ReadText("err.txt").find(c.said), std::string::npos) << ReadText("err.txt");
        // The replay, the save and the would-be output are all checked afterwards, so the refusal
        // has to come before anything is opened for writing.
        EXPECT_EQ(ReadText("replay.txt"), "0\n3 quit\n");
        EXPECT_EQ(ReadBytes("save/save.dat"), std::vector<uint8_t>(40, 7));
        EXPECT_FALSE(fs::exists("out.tsv"));
    }
}

// A replay line has a length limit, and a long word is quoted only in part.
TEST_F(Runner, OverlongLinesAndWordsAreCutShort) {
    struct Case {
        std::string replay;
        const char* said;
        size_t longestError;
    };
    // The first line is over 4096 bytes because of its 5000 spaces. The second holds a single key
    // name of 4000 letters, which the error may quote only in part, keeping the message under 300
    // bytes.
    const Case cases[] = {
        {"0\n1" + std::string(5000, ' ') + "A\n", "line 2: longer than 4096 bytes", 200},
        {"0 " + std::string(4000, 'Q') + "\n", "unknown key \"QQQQ", 300},
    };
    for (const Case& c : cases) {
        ReplayResult r = RunReplay(c.replay);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find(c.said), std::string::npos) << r.errors.substr(0, 300);
        EXPECT_LT(r.errors.size(), c.longestError);
    }
}

// Shots at passes 1 and 3 are written, and the two shots of pass 3 must be byte for byte equal.
// Pass 9 comes after quit at 4, so never.png is never made and the runner names it in its errors.
TEST_F(Runner, ShotsSaveThePresentedFrameOfTheirPass) {
    ReplayResult r = RunReplay("0\n4 quit\n",
                               "--shot 1:one.png --shot 3:three.png --shot 3:again.png "
                               "--shot 9:never.png");
    EXPECT_EQ(r.status, 0);
    for (const char* file : {"one.png", "three.png", "again.png"}) {
        std::string png = ReadText(file);
        ASSERT_GT(png.size(), 8u) << file;
        // Bytes 1 to 3 of a PNG file's signature spell PNG.
        EXPECT_EQ(png.substr(1, 3), "PNG") << file;
    }
    EXPECT_EQ(ReadText("three.png"), ReadText("again.png"));
    EXPECT_FALSE(fs::exists("never.png"));
    EXPECT_NE(r.errors.find("never.png"), std::string::npos);
}

// Two runs of one replay, with loading frames and a shot at pass 250, must give identical traces,
// sound logs and pictures. Quit at pass 300 gives 300 rows.
TEST_F(Runner, TheSameReplayGivesTheSameOutputs) {
    const char* replay = "0\n3 SPACE\n40 A\n41\n300 quit\n";
    ReplayResult first = RunReplay(replay, "--loading-frames 2 --shot 250:a.png");
    std::string firstShot = ReadText("a.png");
    // The first run's save counts a play, so removing it makes the second run start from the same
    // empty record.
    fs::remove_all("save");
    ReplayResult second = RunReplay(replay, "--loading-frames 2 --shot 250:a.png");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.rows.size(), 300u);
    EXPECT_EQ(first.traceText, second.traceText);
    EXPECT_EQ(first.soundLog, second.soundLog);
    EXPECT_EQ(firstShot, ReadText("a.png"));
}

}  // namespace

// Two copies of the game in one folder, each clearing a level: the save
// holds both plays and both clears, whichever copy finished first.
TEST_F(Runner, TwoCopiesAtOnceAreBothCounted) {
    fs::create_directory_symlink(fs::path(MORVISK_GAME_DIR) / "data", "data");
    const std::string replays = std::string(MORVISK_SOURCE_DIR) + "/tests/levels/replays/";
    const std::string runner = std::string("'") + MORVISK_GAME_DIR + "/morvisk-replay' ";
    // easy.replay runs in the background while middle.replay runs in the foreground. The shell
    // exits with the middle run's status only if waiting on the easy run succeeded, so 0 means
    // both runners exited cleanly.
    const std::string both = runner + "'" + replays + "easy.replay' 2>easy.txt & first=$!; " +
                             runner + "'" + replays + "middle.replay' 2>middle.txt; " +
                             "second=$?; wait $first && exit $second";
    ASSERT_EQ(std::system(both.c_str()), 0);
    EXPECT_EQ(ReadText("easy.txt") + ReadText("middle.txt"), "");
    const std::vector<uint8_t> saved = ReadBytes("save/save.dat");
    ASSERT_EQ(saved.size(), 40u);
    EXPECT_EQ(saved[0], 1);  // the opening was watched
    // Easy and middle: one play, one clear, first cleared on that play.
    for (size_t field : {4u, 8u, 12u, 16u, 20u, 24u})
        EXPECT_EQ(saved[field], 1) << "byte " << field;
    // Byte 28 is the low byte of the hardest plays, which neither replay touches.
    EXPECT_EQ(saved[28], 0);  // no hardest play
}
