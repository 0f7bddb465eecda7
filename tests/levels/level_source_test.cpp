// morvisk-gen-levels: level sources in, FMF maps out, faults named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "level_tools.h"

namespace {

const std::string kLegend =
    "; a tiny level\n"
    "; legend . = 0 empty\n"
    "; legend # = 1 solid\n"
    "; legend ^ = 2 spikes\n"
    "; legend G = 6 goal\n";

// Writes the source as levels/tiny.txt under the scratch folder and runs the generator there with
// "levels" and "data" as arguments; a successful run leaves data/fmf/tiny.fmf.
ToolRun Generate(const ScratchFolder& work, const std::string& source) {
    std::filesystem::create_directories(work / "levels");
    WriteText(work / "levels/tiny.txt", source);
    return RunGameTool("morvisk-gen-levels", {"levels", "data"}, work.path());
}

TEST(LevelSource, BecomesAnFmfMapWithOneLayerOfByteCells) {
    ScratchFolder work;
    const ToolRun run = Generate(work, kLegend +
                                           "#..................#\n"
                                           "#^^^^^^^^GG^^^^^^^^#\n"
                                           "####################\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string fmf = ReadText(work / "data/fmf/tiny.fmf");
    // The 20-byte header as MakeFmf lays it out: the cell count, width and height as little-endian
    // 32-bit values, then four fixed bytes.
    const std::string header("FMF_\x3c\0\0\0\x14\0\0\0\x03\0\0\0\x20\x20\x01\x08", 20);
    // One byte per cell after the header: 3 rows of 20 make 60.
    ASSERT_EQ(fmf.size(), 20u + 60u);
    EXPECT_EQ(fmf.substr(0, 20), header);
    EXPECT_EQ(fmf[20], 1);           // row 0, column 0: the wall
    EXPECT_EQ(fmf[21], 0);           // row 0, column 1: where player 1 starts
    EXPECT_EQ(fmf[20 + 20 + 1], 2);  // row 1: spikes
    // Row 1 is "#^^^^^^^^GG^^^^^^^^#": column 9 is the first G, at 20 + 20 + 9.
    EXPECT_EQ(fmf[20 + 20 + 9], 6);  // row 1: the goal
    EXPECT_EQ(fmf[20 + 40 + 19], 1);
}

struct Malformed {
    const char* what;
    std::string rows;
    const char* message;
};

class MalformedSource : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedSource, IsRefusedWithTheLineAndTheFault) {
    ScratchFolder work;
    const ToolRun run = Generate(work, kLegend + GetParam().rows);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    // A refused source must leave no map behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(work / "data/fmf/tiny.fmf"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedSource,
    ::testing::Values(Malformed{"short row", "#..................#\n#.................#\n",
                                "tiny.txt:7: row has 19 cells, a row must have 20"},
                      Malformed{"long row", "#..................##\n",
                                "tiny.txt:6: row has 21 cells"},
                      Malformed{"unknown cell", "#..................#\n#....?.............#\n",
                                "tiny.txt:7: unknown cell '?' in column 5"},
                      Malformed{"blocked start", "##.................#\n",
                                "the start cell in row 0, column 1 must be empty"},
                      Malformed{"no rows", "", "no rows"}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
        // Test parameter names may hold only letters, digits and underscores, so each space
        // becomes an underscore.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(LevelSource, LegendLinesMustBeWellFormed) {
    ScratchFolder work;
    const ToolRun run = Generate(work, "; legend # = 300 solid\n#..................#\n");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("tiny.txt:1: legend value '300'"), std::string::npos) << run.output;
}

}  // namespace
