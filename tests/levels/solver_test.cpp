// morvisk-solve on small maps: it proves a way where there is one (and the
// way it writes plays through the real game), and gives up where there is
// none.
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
    WriteWholeFile(work / "map.fmf", MapWithAWay());
    const ToolRun solve = RunGameTool(
        "morvisk-solve", {"map.fmf", "--level", "1", "--out", "way.replay", "--picture", "way.png"},
        work.path());
    ASSERT_EQ(solve.status, 0) << solve.output;
    EXPECT_NE(solve.output.find("cleared in"), std::string::npos) << solve.output;
    const std::string picture = ReadWholeFile(work / "way.png");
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
    WriteWholeFile(work / "map.fmf", MapWithoutAWay());
    const ToolRun solve = RunGameTool(
        "morvisk-solve", {"map.fmf", "--level", "2", "--out", "way.replay"}, work.path());
    EXPECT_EQ(solve.status, 1) << solve.output;
    EXPECT_NE(solve.output.find("no way found"), std::string::npos) << solve.output;
    EXPECT_TRUE(ReadWholeFile(work / "way.replay").empty()) << "no replay is written";
}

TEST(Solver, RefusesAFileThatIsNotAMap) {
    ScratchFolder work;
    WriteWholeFile(work / "map.fmf", "not a map at all");
    const ToolRun solve = RunGameTool("morvisk-solve", {"map.fmf", "--level", "1"}, work.path());
    EXPECT_EQ(solve.status, 2) << solve.output;
    EXPECT_NE(solve.output.find("cannot read the map"), std::string::npos) << solve.output;
}

}  // namespace
