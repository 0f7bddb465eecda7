// A whole stage played through the game's own loop by morvisk-replay, on a
// small map: the trace must show the characters falling, landing, walking,
// jumping, the view scrolling, and the crush at the top of the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "stage_support.h"

namespace {

struct TraceRow {
    long pass;
    int scene;
    float scroll;
    float p1x, p1y, p1vy;
    int p1pose, p1crushed;
    float p2x, p2y, p2vy;
    int p2pose, p2crushed;
    std::string outcome;
};

std::vector<TraceRow> ReadTrace(const std::string& path) {
    std::vector<TraceRow> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TraceRow r{};
        long frame = 0;
        int goal = 0;
        fields >> r.pass >> frame >> r.scene >> r.scroll >> r.p1x >> r.p1y >> r.p1vy >> r.p1pose >>
            r.p1crushed >> goal >> r.p2x >> r.p2y >> r.p2vy >> r.p2pose >> r.p2crushed >> goal >>
            r.outcome;
        rows.push_back(r);
    }
    return rows;
}

TEST(StageReplay, FallLandWalkJumpScrollAndCrush) {
    const std::string tool = std::string(MORVISK_GAME_DIR) + "/morvisk-replay";
    if (!std::filesystem::exists(tool)) {
        GTEST_SKIP() << "morvisk-replay is not built";
    }
    ResetStageWorld();
    // A floor on row 3 under both characters, and nothing else.
    std::vector<std::string> map(20, std::string(20, '.'));
    map[3] = std::string(20, '1');
    WriteMapFile("easy.fmf", MakeFmf(MapFromRows(map)));
    std::ofstream("replay.txt") << "5 SPACE\n6\n"  // the opening, watched
                                   "520 A\n521\n"  // level 1
                                   "560 D\n580\n"  // player 1 walks right
                                   "590 W\n591\n"  // both jump
                                   "600 J\n610\n"  // player 2 walks left
                                   "900 quit\n";
    const std::string command = tool + " replay.txt --trace trace.tsv 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::vector<TraceRow> stage;
    for (const TraceRow& r : ReadTrace("trace.tsv")) {
        if (r.scene == 4) {
            stage.push_back(r);
        }
    }
    ASSERT_GT(stage.size(), 250u);
    ASSERT_EQ(stage[0].pass, 521);

    // Falling from y 20: gravity adds 0.2 a frame up to 4.0 on frame 20.
    EXPECT_EQ(stage[0].p1y, 20.2f);
    EXPECT_EQ(stage[19].p1vy, 4.0f);
    EXPECT_EQ(stage[1].p1pose, 3);  // Airborne from the second frame
    // Landing on row 3 (y 96): 1 pixel short of it, vy cleared.
    EXPECT_EQ(stage[28].p1y, 94.0f);
    EXPECT_EQ(stage[28].p1vy, 0.0f);
    EXPECT_EQ(stage[29].p1pose, 0);
    // Walking right at 5 pixels a frame while D is held (passes 560-579).
    EXPECT_EQ(stage[39].p1x, 53.0f);
    EXPECT_EQ(stage[39].p1pose, 2);
    EXPECT_EQ(stage[58].p1x, 148.0f);
    EXPECT_EQ(stage[59].p1x, 148.0f);
    EXPECT_EQ(stage[59].p2x, 592.0f);
    // W makes both jump at pass 590, from the resting cycle's 94.2.
    EXPECT_EQ(stage[69].p1vy, -4.3f);
    EXPECT_EQ(stage[69].p2vy, -4.3f);
    EXPECT_FLOAT_EQ(stage[69].p1y, 94.2f - 4.3f);
    EXPECT_EQ(stage[69].p1pose, 3);
    EXPECT_EQ(stage[79].p2x, 587.0f);
    // The view sinks half a pixel each frame until the crush at the top
    // edge: the resting characters (94.2) are above the scroll of 94.5.
    size_t crush = 0;
    while (crush < stage.size() && stage[crush].p1crushed == 0) {
        EXPECT_EQ(stage[crush].scroll, 0.5f * float(crush + 1));
        ++crush;
    }
    ASSERT_LT(crush, stage.size());
    EXPECT_EQ(stage[crush].pass, 710);
    EXPECT_EQ(stage[crush].p1pose, 4);
    EXPECT_EQ(stage[crush].p2crushed, 1);
    // Stopped: the scroll stays, and the 78th frame counting the crush
    // turns them Dead and loses the stage.
    ASSERT_EQ(stage.size(), crush + 78);
    for (size_t i = crush; i < stage.size(); ++i) {
        EXPECT_EQ(stage[i].scroll, 95.0f);
        EXPECT_EQ(stage[i].outcome, i + 1 < stage.size() ? "0" : "-1");
    }
    EXPECT_EQ(stage.back().p1pose, 5);
}

}  // namespace
