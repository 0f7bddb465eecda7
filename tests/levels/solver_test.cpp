// morvisk-solve on small maps: it proves a way where there is one (and the
// way it writes plays through the real game), and gives up where there is
// none; it measures how far the key changes of a way may slip.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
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
    EXPECT_EQ(solve.status, 1) << solve.output;
    EXPECT_NE(solve.output.find("cannot read the map map.fmf: it is 16 bytes long"),
              std::string::npos)
        << solve.output;
}

// A header with its own width, height and data size in front of `cells`.
std::string Header(uint32_t dataSize, uint32_t width, uint32_t height, uint8_t bits,
                   const std::string& cells) {
    std::string bytes = "FMF_";
    for (uint32_t v : {dataSize, width, height})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    bytes += std::string("\x20\x20\x01", 3) + static_cast<char>(bits);
    return bytes + cells;
}

// The walled map's 320 cells, then the header's claims on top.
std::string Claiming(uint32_t width, uint32_t height) {
    const std::string cells = MapWithAWay().substr(20);
    return Header(static_cast<uint32_t>(cells.size()), width, height, 8, cells);
}

// Every map that is not a level ends the solver with status 1 and a
// message, within its time: crafted headers, huge files, the fuzz corpus.
// Each run is bounded by `timeout` (a generous one: only a hang trips it).
TEST(Solver, BadMapsEndWithStatus1AndAMessage) {
    ScratchFolder work;
    struct Case {
        std::string name;
        std::string bytes;  // empty: the file is made below
        const char* said;
    };
    // 4 million cells, the most the solver takes: an open shaft between two
    // walls with a goal floor far below, too deep to reach in one second.
    std::string shaft;
    for (int row = 0; row < 209715; ++row)
        shaft += "\1" + std::string(18, row == 209714 ? '\6' : '\0') + "\1";
    std::vector<Case> cases = {
        {"height 0xFFFFFFFF", Claiming(20, 0xFFFFFFFFu), "claims 20 x 4294967295 cells"},
        {"height 2,000,000,000", Claiming(20, 2000000000u), "claims 20 x 2000000000 cells"},
        {"a million rows in 340 bytes", Claiming(20, 1000000u), "claims 20 x 1000000 cells"},
        {"width 0xFFFFFFFF", Claiming(0xFFFFFFFFu, 16), "claims 4294967295 x 16 cells"},
        {"65536 x 65536, 16-bit", Header(6, 65536, 65536, 16, std::string(6, '\1')),
         "claims 65536 x 65536 cells"},
        {"no cells", Header(0, 20, 16, 8, ""), "has no goal cell"},
        {"a deep shaft", Header(uint32_t(shaft.size()), 20, 209715, 8, shaft), "no way found"},
        {"data size past the end", Header(0xFFFFFFF0u, 20, 16, 8, "abc"), "cut short"},
        {"17 MiB", "", "more than any level"},
        {"a FIFO", "", "not a regular file"},
    };
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MORVISK_SOURCE_DIR) + "/fuzz/corpus"))
        cases.push_back(
            {entry.path().filename().string(), ReadText(entry.path().string()), "morvisk-solve: "});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string map = work / "map.fmf";
        std::filesystem::remove(map);
        if (c.name == "a FIFO") {
            ASSERT_EQ(mkfifo(map.c_str(), 0600), 0);
        } else {
            WriteText(map, c.bytes);
            if (c.bytes.empty())
                std::filesystem::resize_file(map, 17u << 20);
        }
        const ToolRun solve =
            RunGameTool("morvisk-solve", {"map.fmf", "--level", "1", "--seconds", "1"}, work.path(),
                        /*timeoutSeconds=*/120);
        EXPECT_EQ(solve.status, 1) << solve.output;
        EXPECT_NE(solve.output.find(c.said), std::string::npos) << solve.output;
    }
}

// A replay that cannot be written is a failure (here every file is limited
// to 0 bytes, as on a full disk), and no output may replace the map.
TEST(Solver, OutputsThatCannotBeWrittenFail) {
    ScratchFolder work;
    WriteText(work / "map.fmf", MapWithAWay());
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--out", "way.replay", "--full-disk"}, "cannot write way.replay: File too large"},
        {{"--out", "map.fmf"}, "--out would overwrite the map"},
        {{"--picture", "./map.fmf"}, "--picture would overwrite the map"},
        {{"--out", "a", "--picture", "a"}, "--out and --picture are one file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"map.fmf", "--level", "1"};
        bool fullDisk = false;
        for (const std::string& arg : c.args) {
            if (arg == "--full-disk")
                fullDisk = true;
            else
                args.push_back(arg);
        }
        const ToolRun solve = RunGameTool("morvisk-solve", args, work.path(), 0, fullDisk);
        EXPECT_EQ(solve.status, 2) << solve.output;
        EXPECT_NE(solve.output.find(c.said), std::string::npos) << solve.output;
        EXPECT_EQ(solve.output.find("replay written"), std::string::npos) << solve.output;
        EXPECT_EQ(ReadText(work / "map.fmf"), MapWithAWay());
    }
}

}  // namespace
