// Music by scene and the jump and crush sounds, read from the sound log of
// morvisk-replay runs.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

constexpr const char* kToLevelSelect = "0\n1 SPACE\n2\n3 SPACE\n4\n";
const std::string kOpening = "music/オープニング.ogg";
const std::string kStage = "music/main_bgm.ogg";
const std::string kGameOver = "music/ゲームオーバー.ogg";
const std::string kEnding = "music/エンディング.ogg";
const std::string kJump = "music/jump.ogg";
const std::string kCrush = "music/gusya.mp3";

using Lines = std::vector<std::string>;

class Music : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameData();
        WriteSave(1);
    }
    ScratchDir dir;
};

TEST_F(Music, TheMenusShareOneTrackWithoutABreak) {
    struct Case {
        const char* name;
        std::string replay;
        std::string options;
        const char* log;
    };
    const Case cases[] = {
        {"title, opening, level select", std::string(kToLevelSelect) + "300 quit\n", "",
         "0 start music/オープニング.ogg 3\n"},
        {"title, results, title", "0\n1 A\n2\n3 A\n4\n300 quit\n", "",
         "0 start music/オープニング.ogg 3\n"},
        // The loading screen chooses no track; the change away from the
        // opening track (not yet loaded) halts it, which stops nothing.
        {"nothing while loading, the title starts it", "0\n300 quit\n", "--loading-frames 3",
         "0 halt music/オープニング.ogg\n3 start music/オープニング.ogg 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayResult r = RunReplay(c.replay, c.options);
        EXPECT_EQ(r.status, 0) << r.errors;
        // One start, and the loop carries it past its ~2 s length.
        EXPECT_EQ(r.soundLog, c.log);
    }
}

TEST_F(Music, StageMusicStartsAndStopsWithTheStage) {
    WriteMap("easy.fmf", {"", "", std::string(20, '#')});
    ReplayResult r = RunReplay(std::string(kToLevelSelect) + "5 A\n6\n40 R\n41\n45 quit\n");
    EXPECT_EQ(r.Pass(6).at("scene"), "4");
    // The new track starts before the old one halts, in the same frame.
    EXPECT_EQ(SoundsOfPass(r, 5), (Lines{"start " + kStage + " 3", "halt " + kOpening}));
    EXPECT_EQ(SoundsOfPass(r, 40), (Lines{"start " + kOpening + " 3", "halt " + kStage}));
    EXPECT_EQ(CountSounds(r, "start"), 3);
}

TEST_F(Music, GameOverMusicPlaysOnceThenSilence) {
    WriteCrushMap("middle.fmf", 1);
    ReplayResult r = RunReplay(std::string(kToLevelSelect) + "5 S\n6\n600 quit\n");
    int64_t gameOver = FirstPassWith(r, "scene", "5");
    ASSERT_GT(gameOver, 6);
    // Started in the frame the stage was lost; the track (about 1 s) ends
    // long before the run does and is never started again.
    EXPECT_EQ(SoundsOfPass(r, gameOver - 1),
              (Lines{"start " + kGameOver + " 1", "halt " + kStage}));
    EXPECT_EQ(CountSounds(r, "start " + kGameOver), 1);
    EXPECT_EQ(SoundsOfPass(r, 6), (Lines{"start " + kCrush + " 1"}));
    EXPECT_LT(gameOver + 200, 600);
}

TEST_F(Music, SpaceHaltsTheEndingMusicAtOnce) {
    WriteClearMap("easy.fmf");
    ReplayResult r = RunReplay(std::string(kToLevelSelect) + "5 A\n6\n20 SPACE\n21\n30 quit\n");
    EXPECT_EQ(SoundsOfPass(r, 6), (Lines{"start " + kEnding + " 1", "halt " + kStage}));
    // 14 frames (about 0.23 s) into its ~2 s: still playing, halted now.
    EXPECT_EQ(SoundsOfPass(r, 20), (Lines{"start " + kOpening + " 3", "halt " + kEnding}));
}

TEST_F(Music, TwoJumpsInOneFramePlayOneSound) {
    WriteMap("easy.fmf", {"", "", std::string(20, '#')});
    ReplayResult r = RunReplay(std::string(kToLevelSelect) + "5 A\n6\n40 SPACE\n41\n45 quit\n");
    EXPECT_EQ(r.Pass(39).at("p1pose"), "0");
    EXPECT_EQ(r.Pass(39).at("p2pose"), "0");
    EXPECT_EQ(r.Pass(40).at("p1pose"), "3");  // both jumped
    EXPECT_EQ(r.Pass(40).at("p2pose"), "3");
    EXPECT_EQ(SoundsOfPass(r, 40), (Lines{"start " + kJump + " 1"}));
}

TEST_F(Music, AJumpAndACrushInOneFramePlayTheJumpFirst) {
    WriteFallMap("easy.fmf");
    const std::string start = std::string(kToLevelSelect) + "5 A\n6\n";
    ReplayResult quiet = RunReplay(start + "200 quit\n");
    int64_t crush = FirstPassWith(quiet, "p2crushed", "1");
    ASSERT_GT(crush, 12);  // player 1 has landed by then
    ReplayResult r = RunReplay(start + std::to_string(crush) + " W\n" + std::to_string(crush + 1) +
                               "\n200 quit\n");
    EXPECT_EQ(r.Pass(crush).at("p2crushed"), "1");
    EXPECT_EQ(SoundsOfPass(r, crush), (Lines{"start " + kJump + " 1", "start " + kCrush + " 1"}));
}

}  // namespace
