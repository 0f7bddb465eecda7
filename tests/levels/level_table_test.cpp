// The shipped levels held to their measures: how long a pair that presses
// nothing survives, how long the goal is in view before the scroll stops,
// a stored way that bears the level's jitter, and a jitter that no way
// bears. A later edit then cannot quietly make a level unfair or trivial.
#include <gtest/gtest.h>

#include <string>

#include "level_tools.h"

namespace {

struct LevelMeasures {
    const char* name;
    int level;
    int idleFrames;     // a pair that does nothing is crushed no sooner
    int jitterBorne;    // the stored way bears this
    int jitterRefused;  // no way bears this (0: none is held)
};

constexpr int kFramesPerSecond = 60;
constexpr int kGoalInViewFrames = 3 * kFramesPerSecond;

// The number after `mark` in the output, or -1.
int NumberAfter(const std::string& output, const std::string& mark) {
    const size_t at = output.find(mark);
    return at == std::string::npos ? -1 : std::stoi(output.substr(at + mark.size()));
}

class ShippedLevel : public ::testing::TestWithParam<LevelMeasures> {
protected:
    std::string Map() const {
        return std::string(MORVISK_GAME_DIR) + "/data/fmf/" + GetParam().name + ".fmf";
    }
    ToolRun Solve(std::vector<std::string> args) const {
        args.insert(args.begin(), {Map(), "--level", std::to_string(GetParam().level)});
        return RunGameTool("morvisk-solve", args, work_.path());
    }
    ScratchFolder work_;
};

TEST_P(ShippedLevel, GivesAnIdlePairTimeAndShowsTheGoalEarly) {
    const ToolRun idle = Solve({"--idle"});
    ASSERT_EQ(idle.status, 0) << idle.output;
    const int crush = NumberAfter(idle.output, "idle: the first crush comes in frame ");
    ASSERT_GT(crush, 0) << idle.output;
    EXPECT_GE(crush, GetParam().idleFrames) << idle.output;

    const int goal = NumberAfter(idle.output, "the goal row comes into view at frame ");
    const int stop = NumberAfter(idle.output, "before the scroll stops at frame ");
    ASSERT_GE(goal, 0) << idle.output;
    EXPECT_GE(stop - goal, kGoalInViewFrames) << idle.output;
}

TEST_P(ShippedLevel, StoredWayBearsTheLevelsJitter) {
    const std::string replay =
        std::string(MORVISK_SOURCE_DIR) + "/tests/levels/replays/" + GetParam().name + ".replay";
    const ToolRun check =
        Solve({"--replay", replay, "--jitter", std::to_string(GetParam().jitterBorne)});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_GE(NumberAfter(check.output, "tolerance of this way: "), GetParam().jitterBorne)
        << check.output;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel,
                         ::testing::Values(LevelMeasures{"easy", 1, 8 * kFramesPerSecond, 6, 0},
                                           LevelMeasures{"middle", 2, 6 * kFramesPerSecond, 3, 8},
                                           LevelMeasures{"hardest", 3, 4 * kFramesPerSecond, 1, 4}),
                         [](const ::testing::TestParamInfo<LevelMeasures>& info) {
                             return std::string(info.param.name);
                         });

// Easy has no upper measure: it may be as forgiving as anyone makes it.
class HarderLevel : public ShippedLevel {};

TEST_P(HarderLevel, NoWayBearsTooMuchJitter) {
    // The search dies at the level's narrow drops, early in the level; the
    // time limit only stops a search gone wrong, and running into it fails.
    const ToolRun search =
        Solve({"--jitter", std::to_string(GetParam().jitterRefused), "--seconds", "600"});
    EXPECT_EQ(search.status, 1) << search.output;
    EXPECT_NE(search.output.find("no way found;"), std::string::npos) << search.output;
}

INSTANTIATE_TEST_SUITE_P(Levels, HarderLevel,
                         ::testing::Values(LevelMeasures{"middle", 2, 6 * kFramesPerSecond, 3, 8},
                                           LevelMeasures{"hardest", 3, 4 * kFramesPerSecond, 1, 4}),
                         [](const ::testing::TestParamInfo<LevelMeasures>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
