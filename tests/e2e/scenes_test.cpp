// The whole game through morvisk-replay on a small fixture folder: scene
// transitions, the keys that win over others, the opening's skip rules,
// the stage's outcomes, the save record, and what the screens show.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_fixture.h"
#include "platform/headless.h"
#include "platform/internal/core.h"
#include "platform/platform.h"
#include "assets/assets.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"
#include "shell/shell_state.h"

namespace {

// With the opening marked as watched: SPACE on the title at pass 1, SPACE
// skips the opening at pass 3, and the level select runs from pass 4.
constexpr const char* kToLevelSelect = "0\n1 SPACE\n2\n3 SPACE\n4\n";

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameData();
        WriteMap("easy.fmf", {"", "", std::string(20, '#')});
        WriteCrushMap("middle.fmf", 1);
        WriteCrushMap("hardest.fmf", 2);
    }
    ScratchDir dir;
};

struct SceneCase {
    const char* name;
    uint8_t openingSeen;
    std::string replay;
    const char* scenes;    // the scene column, pass by pass
    int savedOffset = -1;  // a save field to check afterwards
    int32_t savedValue = 0;
};

TEST_F(Scenes, KeyTransitions) {
    const std::string toLevelSelect = kToLevelSelect;
    const SceneCase cases[] = {
        {"A opens the results; held it does nothing, pressed anew it returns", 0,
         "0\n2 A\n5\n7 A\n8\n10 quit\n", "0 0 0 2 2 2 2 2 0 0"},
        {"A and SPACE together start the opening", 0, "0\n2 A SPACE\n3\n5 quit\n", "0 0 0 1 1"},
        {"SPACE held from the title does not skip a watched opening", 1, "0\n2 SPACE\n6 quit\n",
         "0 0 0 1 1 1"},
        {"a new SPACE skips a watched opening", 1, "0\n2 SPACE\n4\n5 SPACE\n6\n8 quit\n",
         "0 0 0 1 1 1 3 3"},
        {"SPACE does not skip the first viewing", 0, "0\n2 SPACE\n4\n5 SPACE\n6\n8 quit\n",
         "0 0 0 1 1 1 1 1"},
        {"A, S and D together start the easy stage", 1, toLevelSelect + "5 A S D\n6\n8 quit\n",
         "0 0 1 1 3 3 4 4", kEasyPlays, 1},
        {"S starts the middle stage", 1, toLevelSelect + "5 S D\n6\n7 quit\n", "0 0 1 1 3 3 4",
         kMiddlePlays, 1},
        {"D starts the hardest stage", 1, toLevelSelect + "5 D\n6\n7 quit\n", "0 0 1 1 3 3 4",
         kHardestPlays, 1},
        {"R leaves the stage for the level select and the play stays counted", 1,
         toLevelSelect + "5 A\n6\n8 R\n9\n10 quit\n", "0 0 1 1 3 3 4 4 4 3", kEasyPlays, 1},
        {"a restart counts again", 1, toLevelSelect + "5 A\n6\n8 R\n9\n10 A\n11\n12 quit\n",
         "0 0 1 1 3 3 4 4 4 3 3 4", kEasyPlays, 2},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("save");
        WriteSave(c.openingSeen);
        ReplayResult r = RunReplay(c.replay);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.Column("scene"), c.scenes);
        if (c.savedOffset >= 0) {
            EXPECT_EQ(SavedField(c.savedOffset), c.savedValue);
        }
    }
}

TEST_F(Scenes, TheFirstOpeningRunsToItsEndAndMarksItselfWatched) {
    ReplayResult r = RunReplay("0\n2 SPACE\n3\n481 quit\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    ASSERT_EQ(r.rows.size(), 481u);
    EXPECT_EQ(r.Pass(3).at("frame"), "1");  // the opening's first frame
    EXPECT_EQ(r.Pass(478).at("scene"), "1");
    EXPECT_EQ(r.Pass(478).at("frame"), "476");
    EXPECT_EQ(r.Pass(479).at("scene"), "3");
    EXPECT_EQ(ReadBytes("save/save.dat").at(0), 1);
}

// The skip hint: drawn in every frame of a watched opening, and in a first
// viewing only in its last frame.
TEST_F(Scenes, TheSkipHintFollowsTheOpeningMark) {
    const char* replay = "0\n2 SPACE\n3\n479 quit\n";
    const char* shots = "--shot 50:mid.png --shot 478:last.png";
    RunReplay(replay, shots);
    std::vector<uint32_t> firstMid = ReadShot("mid.png"), firstLast = ReadShot("last.png");
    std::filesystem::remove_all("save");
    WriteSave(1);
    RunReplay(replay, shots);
    std::vector<uint32_t> laterMid = ReadShot("mid.png"), laterLast = ReadShot("last.png");
    ASSERT_EQ(firstMid.size(), 640u * 480u);
    ASSERT_EQ(laterMid.size(), 640u * 480u);

    EXPECT_EQ(firstLast, laterLast);  // the hint shows in the last frame of both
    int differing = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (PixelAt(firstMid, x, y) != PixelAt(laterMid, x, y)) {
                differing++;
                // Only where the hint stands, in white, in the watched run.
                ASSERT_GE(x, 430);
                ASSERT_GE(y, 444);
                ASSERT_LT(y, 444 + 24);
            }
    EXPECT_GT(differing, 20);
}

TEST_F(Scenes, ClearedStagesAndTheEnding) {
    WriteClearMap("easy.fmf");
    const std::string toLevelSelect = kToLevelSelect;
    struct Case {
        const char* name;
        std::string replay;
        const char* scenes;
        int32_t clears;
    };
    const Case cases[] = {
        {"SPACE on the ending records one clear",
         toLevelSelect + "5 A\n6\n9 SPACE\n10\n12 SPACE\n13\n14 quit\n",
         "0 0 1 1 3 3 4 6 6 6 0 0 0 1", 1},
        {"the window closed on the ending keeps its clear", toLevelSelect + "5 A\n6\n9 quit\n",
         "0 0 1 1 3 3 4 6 6", 1},
        {"R in the frame of the clear wins and records none",
         toLevelSelect + "5 A\n6 R\n7\n9 quit\n", "0 0 1 1 3 3 4 3 3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("save");
        WriteSave(1);
        ReplayResult r = RunReplay(c.replay);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.Column("scene"), c.scenes);
        EXPECT_EQ(r.Pass(6).at("outcome"), "1");
        EXPECT_EQ(r.Pass(5).at("outcome"), "-");
        EXPECT_EQ(SavedField(kEasyPlays), 1);
        EXPECT_EQ(SavedField(kEasyClears), c.clears);
        EXPECT_EQ(SavedField(kEasyFirstClear), c.clears);
    }
}

TEST_F(Scenes, EndingShowsItsPicture) {
    WriteClearMap("easy.fmf");
    WriteSave(1);
    RunReplay(std::string(kToLevelSelect) + "5 A\n6\n9 quit\n", "--shot 8:ending.png");
    EXPECT_EQ(PixelAt(ReadShot("ending.png"), 3, 3), kEndingColour);
}

// Finds the pass in which the stage of `key` is lost when left alone.
int64_t LostPass(const char* key) {
    ReplayResult r = RunReplay(std::string(kToLevelSelect) + "5 " + key + "\n6\n400 quit\n");
    return FirstPassWith(r, "outcome", "-1");
}

TEST_F(Scenes, GameOverShowsThePictureOfTheCrushedPlayer) {
    struct Case {
        const char* key;
        const char* crushed;
        uint32_t colour;
    };
    for (Case c :
         {Case{"S", "p1crushed", kGameOver2Colour}, Case{"D", "p2crushed", kGameOver1Colour}}) {
        SCOPED_TRACE(c.crushed);
        WriteSave(1);
        int64_t lost = LostPass(c.key);
        ASSERT_GT(lost, 6);
        std::string shot = "--shot " + std::to_string(lost + 1) + ":over.png";
        ReplayResult r = RunReplay(std::string(kToLevelSelect) + "5 " + c.key + "\n6\n" +
                                       std::to_string(lost + 3) + " quit\n",
                                   shot);
        EXPECT_EQ(r.Pass(6).at(c.crushed), "1");
        EXPECT_EQ(r.Pass(lost).at("outcome"), "-1");
        EXPECT_EQ(r.Pass(lost + 1).at("scene"), "5");
        EXPECT_EQ(PixelAt(ReadShot("over.png"), 3, 3), c.colour);
    }
}

TEST_F(Scenes, GameOverKeys) {
    WriteSave(1);
    const int64_t lost = LostPass("S");
    ASSERT_GT(lost, 6);
    auto at = [&](int64_t offset) { return std::to_string(lost + offset); };
    struct Case {
        const char* name;
        std::string keys;  // replay lines after the stage starts
        int64_t checkPass;
        const char* scene;
    };
    const Case cases[] = {
        {"R on the game-over picture retries", at(3) + " R\n" + at(4) + "\n", lost + 4, "3"},
        {"SPACE returns to the title", at(3) + " SPACE\n" + at(4) + "\n", lost + 4, "0"},
        {"R wins over SPACE", at(3) + " SPACE R\n" + at(4) + "\n", lost + 4, "3"},
        {"R in the frame of the loss wins over it", at(0) + " R\n" + at(1) + "\n", lost + 1, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("save");
        WriteSave(1);
        ReplayResult r =
            RunReplay(std::string(kToLevelSelect) + "5 S\n6\n" + c.keys + at(6) + " quit\n");
        EXPECT_EQ(r.Pass(c.checkPass).at("scene"), c.scene);
        EXPECT_EQ(SavedField(kMiddlePlays), 1);
        EXPECT_EQ(SavedField(kMiddleClears), 0);
    }
}

TEST_F(Scenes, TheTitleBadgeNeedsEveryFirstClearAboveZero) {
    struct Case {
        int32_t easy, middle, hardest;
        bool badge;
    };
    for (Case c : {Case{1, 1, 1, true}, Case{5, 2, 9, true}, Case{1, 1, 0, false},
                   Case{0, 3, 3, false}, Case{1, -4, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.easy << " " << c.middle << " " << c.hardest);
        WriteSave(0, c.easy, c.middle, c.hardest);
        RunReplay("0\n1 quit\n", "--shot 0:title.png");
        std::vector<uint32_t> title = ReadShot("title.png");
        ASSERT_FALSE(title.empty());
        EXPECT_EQ(PixelAt(title, 20, 20), kTitleColour);
        EXPECT_EQ(PixelAt(title, 5, 5), kLogoColour);
        EXPECT_EQ(PixelAt(title, 290, 132) == kBadgeColour, c.badge);
    }
}

TEST_F(Scenes, AMissingMapEndsTheGameAfterShowingTheMessage) {
    std::filesystem::remove("data/fmf/middle.fmf");
    // The first opening runs to its end (marking it watched), then S asks
    // for the missing map at pass 480.
    ReplayResult r = RunReplay("0\n2 SPACE\n3\n480 S\n481\n483 quit\n",
                               "--shot 479:before.png --shot 480:failed.png");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.rows.size(), 481u);  // the failing pass is the last one traced
    EXPECT_EQ(r.Pass(480).at("scene"), "3");
    // The mark of this run was written although the run failed; the play
    // was never counted.
    EXPECT_EQ(ReadBytes("save/save.dat").at(0), 1);
    EXPECT_EQ(SavedField(kMiddlePlays), 0);
    // The level select as drawn (the same picture as the pass before), with
    // the message over it: redrawn here the same way, it must match.
    std::vector<uint32_t> before = ReadShot("before.png"), failed = ReadShot("failed.png");
    ASSERT_EQ(before.size(), 640u * 480u);
    PlatformResetForTests();
    HeadlessSelect();
    ASSERT_EQ(StartPlatform(), 0);
    static std::vector<uint32_t> presented;
    HeadlessSetPresentHook(
        [](const uint32_t* pixels, void*) { presented.assign(pixels, pixels + 640 * 480); },
        nullptr);
    std::copy(before.begin(), before.end(), BackBufferPixels());
    PrintDebugText("読み込み失敗");
    PresentFrame();
    EXPECT_EQ(failed, presented);
    EXPECT_NE(failed, before);
    PlatformResetForTests();
}

TEST_F(Scenes, LoadingShowsDotsThatGrowEveryTenFrames) {
    std::string shots;
    const struct {
        int pass;
        const char* text;
    } expected[] = {
        {0, "Now Loading"},           {9, "Now Loading"},   {10, "Now Loading."},
        {95, "Now Loading........."}, {100, "Now Loading"},
    };
    for (const auto& e : expected)
        shots += " --shot " + std::to_string(e.pass) + ":loading" + std::to_string(e.pass) + ".png";
    ReplayResult r = RunReplay("0\n102 quit\n", "--loading-frames 101" + shots);
    EXPECT_EQ(r.Pass(100).at("scene"), "7");
    EXPECT_EQ(r.Pass(101).at("scene"), "0");

    // The same texts drawn here on a black screen, as the scene draws them.
    PlatformResetForTests();
    HeadlessSelect();
    ASSERT_EQ(StartPlatform(), 0);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.pass);
        ClearBackBuffer();
        PrintFormatted(512, 462, MakeColour(255, 255, 255), "%s", e.text);
        const uint32_t* drawn = HeadlessBackBuffer();
        std::vector<uint32_t> reference(drawn, drawn + 640 * 480);
        std::vector<uint32_t> shot = ReadShot("loading" + std::to_string(e.pass) + ".png");
        EXPECT_EQ(shot, reference);
    }
    PlatformResetForTests();
}

// The slime shows on the loading screen once its own picture has loaded.
TEST_F(Scenes, LoadingShowsTheSlimeOnceItHasLoaded) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        PlatformResetForTests();
        ResetGameState();
        HeadlessSelect();
        HeadlessSetManualLoading(true);
        ASSERT_EQ(StartPlatform(), 0);
        SetBackgroundLoading(1);
        LoadGameAssets();
        SetBackgroundLoading(0);
        if (loaded)
            HeadlessFinishLoads();
        shell.currentScene = kSceneLoading;
        ClearBackBuffer();
        StepScene();
        const uint32_t* drawn = HeadlessBackBuffer();
        EXPECT_EQ(drawn[420 * 640 + 450] == kSlimeColour, loaded);
    }
    PlatformResetForTests();
    ResetGameState();
}

}  // namespace
