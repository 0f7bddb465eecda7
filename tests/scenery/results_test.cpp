// The results screen: count texts, totals, table, badge and advice.
#include <climits>

#include <gtest/gtest.h>

#include "record/save_record.h"
#include "scenery/menu_backdrop.h"
#include "scenery/results.h"
#include "scenery_fixture.h"
#include "assets/assets.h"

namespace {

TEST(CountText, DashForZeroElseDecimal) {
    // Zero gives "-"; every other value, negatives and both int32 limits included, prints as plain
    // decimal.
    EXPECT_EQ(CountText(0), "-");
    EXPECT_EQ(CountText(7), "7");
    EXPECT_EQ(CountText(1234567), "1234567");
    EXPECT_EQ(CountText(-4), "-4");
    EXPECT_EQ(CountText(INT32_MIN), "-2147483648");
    EXPECT_EQ(CountText(INT32_MAX), "2147483647");
}

// `record` is copied into the global `saveRecord` before each check.
struct RecordCase {
    const char* name;
    SaveRecord record;
    const char* advice;
    bool badge;
};

// Fields: openingSeen, padding, then plays, clears, first clear per difficulty.
const RecordCase kRecordCases[] = {
    {"nothing played", {}, "まずは初級にチャレンジ！", false},
    {"easy on its second play",
     {0, {}, 2, 1, 2, 0, 0, 0, 0, 0, 0},
     "初級が許されるのは小学生までだよねー(笑)",
     false},
    {"middle, not easy", {0, {}, 3, 0, 0, 1, 1, 1, 0, 0, 0}, "次は上級にチャレンジ！", false},
    {"hardest, never easy", {0, {}, 0, 0, 0, 0, 0, 0, 5, 1, 5}, "Thank You for Playing!", false},
    {"all three", {1, {}, 1, 1, 1, 2, 1, 2, 3, 1, 3}, "Thank You for Playing!", true},
    {"hardest first clear negative",
     {0, {}, 1, 1, 1, 1, 1, 1, 4, 2, -4},
     "次は上級にチャレンジ！",
     false},
    {"easy first clear negative",
     {0, {}, 9, 3, -4, 0, 0, 0, 0, 0, 0},
     "まずは初級にチャレンジ！",
     false},
};

// In these cases the badge needs a positive first-clear count on all three difficulties. A
// negative first-clear count counts as not cleared: -4 on the hardest gives the "try the hardest"
// advice, and -4 on easy gives the "start with easy" advice.
TEST(Results, AdviceAndBadgeByHowFarThePlayerGot) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        saveRecord = c.record;
        EXPECT_STREQ(ResultsAdviceText(), c.advice);
        EXPECT_EQ(ResultsBadgeEarned(), c.badge);
    }
    // Resets the global record so that later tests start from an empty one.
    ResetSaveRecord();
}

TEST(Results, EmptyRecordShowsDashesEverywhere) {
    ResetSaveRecord();
    EXPECT_EQ(ResultsPlaysTotalText(), "総プレイ回数:-");
    EXPECT_EQ(ResultsClearsTotalText(), "総クリア回数:-");
    const char* const head[4] = {"", "プレイ回数", "クリア回数", "初クリア(回目)"};
    const char* const names[4] = {nullptr, "初級", "中級", "上級"};
    // Row 0 is the header, and its first column is empty.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(ResultsTableText(0, column), head[column]);
    }
    for (int row = 1; row < 4; ++row) {
        EXPECT_EQ(ResultsTableText(row, 0), names[row]);
        for (int column = 1; column < 4; ++column) {
            EXPECT_EQ(ResultsTableText(row, column), "-") << row << "," << column;
        }
    }
}

TEST(Results, TableAndTotalsShowEachCounterInItsCell) {
    // Every counter different, so a swapped cell shows.
    saveRecord = {0, {}, 11, 12, 13, 21, 0, 23, 31, 32, -33};
    const char* const expected[3][3] = {{"11", "12", "13"}, {"21", "-", "23"}, {"31", "32", "-33"}};
    for (int row = 1; row < 4; ++row) {
        for (int column = 1; column < 4; ++column) {
            EXPECT_EQ(ResultsTableText(row, column), expected[row - 1][column - 1])
                << row << "," << column;
        }
    }
    EXPECT_EQ(ResultsPlaysTotalText(), "総プレイ回数:63");
    EXPECT_EQ(ResultsClearsTotalText(), "総クリア回数:44");
    ResetSaveRecord();
}

TEST(Results, TotalsWrapAroundLikeThirtyTwoBitSums) {
    // INT32_MAX + 1 wraps to INT32_MIN. For clears, INT32_MIN - 1 wraps to INT32_MAX, and + 1
    // wraps back to INT32_MIN. Finally 5 + -5 = 0 prints as "-".
    saveRecord = {0, {}, INT32_MAX, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(ResultsPlaysTotalText(), "総プレイ回数:-2147483648");
    saveRecord = {0, {}, 0, INT32_MIN, 0, 0, -1, 0, 0, 1, 0};
    EXPECT_EQ(ResultsClearsTotalText(), "総クリア回数:-2147483648");
    saveRecord = {0, {}, 5, 0, 0, -5, 0, 0, 0, 0, 0};
    EXPECT_EQ(ResultsPlaysTotalText(), "総プレイ回数:-");
    ResetSaveRecord();
}

using ResultsScreenTest = SceneryTest;

TEST_F(ResultsScreenTest, BadgeOnlyOnceEveryDifficultyIsCleared) {
    LoadAssetsNow();
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        saveRecord = c.record;
        ClearBackBuffer();
        DrawMenuBackdrop(35);
        DrawResults();
        // (120, 140) lies inside the 80 x 60 clear picture; that pixel takes the picture's colour
        // only when the badge is drawn.
        EXPECT_EQ(Pixel(80 + 40, 110 + 30) == FixtureWholeColour("clear"), c.badge);
    }
}

TEST_F(ResultsScreenTest, PanelIsHalfTransparentInsideFiveOutlines) {
    LoadAssetsNow();
    ClearBackBuffer();
    DrawMenuBackdrop(35);
    DrawResults();
    Colour white = 0xFFFFFF;
    // Five white rings run from x 50 to 46 on the left and from y 100 to 96 on top. x 44 must not
    // be white.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Pixel(50 - i, 200), white);
        EXPECT_EQ(Pixel(300, 100 - i), white);
    }
    EXPECT_NE(Pixel(44, 200), white);
    // Inside, grey over the back picture: each channel halfway between.
    Colour inside = Pixel(560, 330);
    for (int shift : {16, 8, 0}) {
        int back = (kFixtureBackColour >> shift) & 0xFF;
        int channel = (inside >> shift) & 0xFF;
        // A 50% blend with grey 128: a back channel of 80 would give 104, within 2.
        EXPECT_NEAR(channel, (back + 128) / 2, 2) << "shift " << shift;
    }
}

}  // namespace
