// Each shipped level is played from a fresh start to its ending by the
// replay the solver found for it, through the whole game (title, opening,
// level select, stage, ending, title) on the headless platform.
#include <gtest/gtest.h>

#include <string>

#include "level_tools.h"

namespace {

struct ShippedLevel {
    const char* name;
    int difficulty;  // 0 easy, 1 middle, 2 hardest
};

class PlayThrough : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(PlayThrough, StoredReplayClearsTheLevelAndCountsOneClear) {
    const ShippedLevel level = GetParam();
    ScratchFolder work;
    PrepareDataFolder(work.path(), "");
    const std::string replay =
        std::string(MORVISK_SOURCE_DIR) + "/tests/levels/replays/" + level.name + ".replay";

    const ToolRun run =
        RunGameTool("morvisk-replay", {replay, "--trace", "trace.tsv"}, work.path());
    ASSERT_EQ(run.status, 0) << run.output;

    std::string why;
    EXPECT_TRUE(TraceClearsTheStage(ReadTrace(work / "trace.tsv"), why)) << why;

    SavedRecord saved;
    ASSERT_TRUE(ReadSavedRecord(work / "save/save.dat", saved));
    EXPECT_NE(saved.openingSeen, 0) << "the opening was watched to its end";
    for (int d = 0; d < 3; ++d) {
        const int expected = d == level.difficulty ? 1 : 0;
        EXPECT_EQ(saved.counts[d][0], expected) << "plays of difficulty " << d;
        EXPECT_EQ(saved.counts[d][1], expected) << "clears of difficulty " << d;
        EXPECT_EQ(saved.counts[d][2], expected) << "first clear of difficulty " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, PlayThrough,
                         ::testing::Values(ShippedLevel{"easy", 0}, ShippedLevel{"middle", 1},
                                           ShippedLevel{"hardest", 2}),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
