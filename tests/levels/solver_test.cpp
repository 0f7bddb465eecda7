// morvisk-solve on small maps: it proves a way where there is one (and the
// way it writes plays through the real game), and gives up where there is
// none; it measures how far the key changes of a way may slip.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level_tools.h"

namespace {

constexpr uint8_t E = 0, S = 1, D = 2, G = 6;

// 16 rows of 20 cells with solid side walls; `middle` fills rows 1 to 14.
std::vector<std::vector<uint8_t>> WalledMap() {
    std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(20, E));
    for (auto& row : rows)
        row[0] = row[19] = S;
    return rows;
}

void FillRow(std::vector<uint8_t>& row, uint8_t value) {
    for (size_t c = 1; c + 1 < row.size(); ++c)
        row[c] = value;
}

// Both characters land on a floor, walk to the hole in its middle and drop
// into a goal pocket between spikes.
std::string MapWithAWay() {
    auto rows = WalledMap();
    FillRow(rows[4], S);
    rows[4][9] = rows[4][10] = E;
    FillRow(rows[14], D);
    rows[14][9] = rows[14][10] = G;
    FillRow(rows[15], S);
    return MakeFmf(rows);
}

// The same goal, but a floor of spikes lies between it and the start.
std::string MapWithoutAWay() {
    auto rows = WalledMap();
    FillRow(rows[4], D);
    FillRow(rows[14], G);
    FillRow(rows[15], S);
    return MakeFmf(rows);
}

TEST(Solver, FindsTheWayThroughASmallMapAndItsReplayReachesTheEnding) {
    ScratchFolder work;
    WriteText(work / "map.fmf", MapWithAWay());
    const ToolRun solve = RunGameTool(
        "morvisk-solve", {"map.fmf", "--level", "1", "--out", "way.replay", "--picture", "way.png"},
        work.path());
    ASSERT_EQ(solve.status, 0) << solve.output;
    EXPECT_NE(solve.output.find("cleared in"), std::string::npos) << solve.output;
    const std::string picture = ReadText(work / "way.png");
    ASSERT_GT(picture.size(), 8u);
    EXPECT_EQ(picture.substr(1, 3), "PNG");

    // The replay starts the game afresh and clears this map as the easy level.
    PrepareDataFolder(work.path(), MapWithAWay());
    const ToolRun play =
        RunGameTool("morvisk-replay", {"way.replay", "--trace", "trace.tsv"}, work.path());
    ASSERT_EQ(play.status, 0) << play.output;
    std::string why;
    EXPECT_TRUE(TraceClearsTheStage(ReadTrace(work / "trace.tsv"), why)) << why;
    SavedRecord saved;
    ASSERT_TRUE(ReadSavedRecord(work / "save/save.dat", saved));
    EXPECT_EQ(saved.counts[0][1], 1);
}

TEST(Solver, GivesUpOnAMapWithNoWay) {
    ScratchFolder work;
    WriteText(work / "map.fmf", MapWithoutAWay());
    const ToolRun solve = RunGameTool(
        "morvisk-solve", {"map.fmf", "--level", "2", "--out", "way.replay"}, work.path());
    EXPECT_EQ(solve.status, 1) << solve.output;
    EXPECT_NE(solve.output.find("no way found"), std::string::npos) << solve.output;
    EXPECT_TRUE(ReadText(work / "way.replay").empty()) << "no replay is written";
}

// Player 1 stands on a ledge in row 3 and must fall through a gap of
// `gapWidth` cells (from column 8) in a deadly row far below to reach the
// goal; player 2 falls straight into the goal. Nothing stops player 1 from
// the side, so where it falls through the gap is where it let go of D:
// x = 48 + 5 * (frames D was held). The gap passes x from 257 to
// 256 + 32 * gapWidth - 2, and a walk change moved by j frames moves x by
// 5 * j pixels.
std::string GapMap(int gapWidth) {
    auto rows = WalledMap();
    for (size_t c = 1; c <= 3; ++c)
        rows[3][c] = S;
    FillRow(rows[12], D);
    rows[12][18] = E;  // player 2's way down
    for (int c = 8; c < 8 + gapWidth; ++c)
        rows[12][static_cast<size_t>(c)] = E;
    FillRow(rows[14], G);
    FillRow(rows[15], S);
    return MakeFmf(rows);
}

// A replay in which player 1 holds D from stage frame 40 for `frames`
// frames (the stage starts at pass 492, after the title and the opening).
std::string WalkReplay(int frames) {
    const int down = 492 + 40;
    return "10 SPACE\n11\n491 A\n492\n" + std::to_string(down) + " D\n" +
           std::to_string(down + frames) + "\n" + std::to_string(down + frames + 300) + " quit\n";
}

int ToleranceIn(const std::string& output) {
    const std::string mark = "tolerance of this way: ";
    const size_t at = output.find(mark);
    return at == std::string::npos ? -1 : std::stoi(output.substr(at + mark.size()));
}

struct KnownTolerance {
    const char* name;
    int gapWidth;
    int walkFrames;  // x where player 1 lets go: 48 + 5 * walkFrames
    int tolerance;   // the whole 5-pixel steps from x to the nearer end of the gap
};

class WayTolerance : public ::testing::TestWithParam<KnownTolerance> {};

TEST_P(WayTolerance, IsHowManyFramesAnyOneKeyChangeMaySlip) {
    const KnownTolerance row = GetParam();
    ScratchFolder work;
    WriteText(work / "map.fmf", GapMap(row.gapWidth));
    WriteText(work / "way.replay", WalkReplay(row.walkFrames));
    const ToolRun measured = RunGameTool(
        "morvisk-solve", {"map.fmf", "--level", "1", "--replay", "way.replay"}, work.path());
    EXPECT_EQ(ToleranceIn(measured.output), row.tolerance) << measured.output;

    // As a check, the way bears its own tolerance and no more.
    const ToolRun bears = RunGameTool("morvisk-solve",
                                      {"map.fmf", "--level", "1", "--replay", "way.replay",
                                       "--jitter", std::to_string(row.tolerance)},
                                      work.path());
    EXPECT_EQ(bears.status, 0) << bears.output;
    const ToolRun beyond = RunGameTool("morvisk-solve",
                                       {"map.fmf", "--level", "1", "--replay", "way.replay",
                                        "--jitter", std::to_string(row.tolerance + 1)},
                                       work.path());
    EXPECT_EQ(beyond.status, 1) << beyond.output;
}

INSTANTIATE_TEST_SUITE_P(
    GapMaps, WayTolerance,
    ::testing::Values(KnownTolerance{"two_cells_x283", 2, 47, 5},  // 26 px to 257, 35 to 318
                      KnownTolerance{"two_cells_x303", 2, 51, 3},  // 15 px to 318
                      KnownTolerance{"two_cells_x263", 2, 43, 1},  // 6 px to 257
                      KnownTolerance{"two_cells_x258", 2, 42, 0},  // 1 px to 257
                      KnownTolerance{"one_cell_x273", 1, 45, 2}),  // 13 px to 286
    [](const ::testing::TestParamInfo<KnownTolerance>& info) {
        return std::string(info.param.name);
    });

// The best a way through a gap can bear: the gap's width of x, split in
// 5-pixel steps each way. The search finds a way of that tolerance and
// none of one frame more.
struct BestTolerance {
    const char* name;
    int gapWidth;
    int best;  // (32 * gapWidth - 3) / 10
};

class JitterSearch : public ::testing::TestWithParam<BestTolerance> {};

TEST_P(JitterSearch, FindsTheSteadiestWayAndNoSteadierOne) {
    const BestTolerance row = GetParam();
    ScratchFolder work;
    WriteText(work / "map.fmf", GapMap(row.gapWidth));
    const ToolRun found = RunGameTool("morvisk-solve",
                                      {"map.fmf", "--level", "1", "--beam", "20", "--jitter",
                                       std::to_string(row.best), "--out", "way.replay"},
                                      work.path());
    ASSERT_EQ(found.status, 0) << found.output;
    EXPECT_GE(ToleranceIn(found.output), row.best) << found.output;

    const ToolRun none = RunGameTool(
        "morvisk-solve",
        {"map.fmf", "--level", "1", "--beam", "20", "--jitter", std::to_string(row.best + 1)},
        work.path());
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("no way found;"), std::string::npos) << none.output;
}

INSTANTIATE_TEST_SUITE_P(GapMaps, JitterSearch,
                         ::testing::Values(BestTolerance{"two_cells", 2, 6},
                                           BestTolerance{"one_cell", 1, 2}),
                         [](const ::testing::TestParamInfo<BestTolerance>& info) {
                             return std::string(info.param.name);
                         });

TEST(Solver, RefusesAFileThatIsNotAMap) {
    ScratchFolder work;
    WriteText(work / "map.fmf", "not a map at all");
    const ToolRun solve = RunGameTool("morvisk-solve", {"map.fmf", "--level", "1"}, work.path());
    EXPECT_EQ(solve.status, 2) << solve.output;
    EXPECT_NE(solve.output.find("cannot read the map"), std::string::npos) << solve.output;
}

}  // namespace
