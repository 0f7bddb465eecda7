// The replay runner's own contract: its file format, passes, closing, the
// loading option, pictures and determinism.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/replay_harness.h"

namespace {

namespace fs = std::filesystem;

class Runner : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(Runner, TwoLinesRunFivePassesOnTheTitleAndSave) {
    ReplayResult r = RunReplay("0\n5 quit\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.rows.size(), 5u) << r.traceText;
    EXPECT_EQ(r.Column("iter"), "0 1 2 3 4");
    EXPECT_EQ(r.Column("frame"), "0 1 2 3 4");
    EXPECT_EQ(r.Column("scene"), "0 0 0 0 0");
    EXPECT_EQ(r.Column("outcome"), "- - - - -");
    EXPECT_EQ(fs::file_size("save/save.dat"), 40u);
    EXPECT_EQ(r.traceText.substr(0, r.traceText.find('\n')),
              "iter\tframe\tscene\tscroll\tp1x\tp1y\tp1vy\tp1pose\tp1crushed\tp1goal\t"
              "p2x\tp2y\tp2vy\tp2pose\tp2crushed\tp2goal\toutcome");
}

TEST_F(Runner, LoadingFramesKeepTheLoadsPending) {
    ReplayResult r = RunReplay("0\n5 quit\n", "--loading-frames 3");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.Column("scene"), "7 7 7 0 0");
}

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

TEST_F(Runner, EveryKeyNameIsAccepted) {
    ReplayResult r = RunReplay(
        "0 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z\n"
        "1 0 1 2 3 4 5 6 7 8 9 SPACE RETURN ESCAPE LEFT RIGHT UP DOWN #0 #255\r\n"
        "2\tquit\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.rows.size(), 2u);
}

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
        std::string command = std::string("'") + MORVISK_GAME_DIR + "/morvisk-replay' " + args +
                              " >/dev/null 2>err.txt";
        int raw = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        EXPECT_FALSE(ReadText("err.txt").empty());
        EXPECT_FALSE(fs::exists("save"));
    }
}

TEST_F(Runner, ShotsSaveThePresentedFrameOfTheirPass) {
    ReplayResult r = RunReplay("0\n4 quit\n",
                               "--shot 1:one.png --shot 3:three.png --shot 3:again.png "
                               "--shot 9:never.png");
    EXPECT_EQ(r.status, 0);
    for (const char* file : {"one.png", "three.png", "again.png"}) {
        std::string png = ReadText(file);
        ASSERT_GT(png.size(), 8u) << file;
        EXPECT_EQ(png.substr(1, 3), "PNG") << file;
    }
    EXPECT_EQ(ReadText("three.png"), ReadText("again.png"));
    EXPECT_FALSE(fs::exists("never.png"));
    EXPECT_NE(r.errors.find("never.png"), std::string::npos);
}

TEST_F(Runner, TheSameReplayGivesTheSameOutputs) {
    const char* replay = "0\n3 SPACE\n40 A\n41\n300 quit\n";
    ReplayResult first = RunReplay(replay, "--loading-frames 2 --shot 250:a.png");
    std::string firstShot = ReadText("a.png");
    fs::remove_all("save");
    ReplayResult second = RunReplay(replay, "--loading-frames 2 --shot 250:a.png");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.rows.size(), 300u);
    EXPECT_EQ(first.traceText, second.traceText);
    EXPECT_EQ(first.soundLog, second.soundLog);
    EXPECT_EQ(firstShot, ReadText("a.png"));
}

}  // namespace
