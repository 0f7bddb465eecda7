// The results screen: totals, a table per difficulty, the badge and advice.
#include "scenery/results.h"

#include <cstdio>

#include "record/save_record.h"
#include "assets/assets.h"

namespace {

// Row 0 is the head and rows 1 to 3 the difficulties; column 0 names the row, columns 1 to 3 hold
// plays, clears and first clear.
constexpr int kTableRows = 4;
constexpr int kTableColumns = 4;
constexpr int kTableX = 70;
constexpr int kTableY = 200;
constexpr int kColumnStep = 125;
constexpr int kRowStep = 22;
constexpr int kOutlines = 5;

// The counters come from a file and are never limited, so their sums may
// overflow; they wrap around like the machine's own additions.
int32_t WrappingSum(int32_t a, int32_t b, int32_t c) {
    // INT32_MAX + 1 + 0 gives INT32_MIN, shown as -2147483648.
    uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b) + static_cast<uint32_t>(c);
    return static_cast<int32_t>(sum);
}

const char* const kTableHead[kTableColumns] = {"", "プレイ回数", "クリア回数", "初クリア(回目)"};
const char* const kDifficultyNames[3] = {"初級", "中級", "上級"};

// Plays, clears and first clear of one difficulty (0 easy .. 2 hardest).
int32_t DifficultyCounter(int difficulty, int counter) {
    // Built from saveRecord on each call, so it shows the record as it is now; indexes are not
    // checked here, ResultsTableText keeps them in 0 to 2.
    const int32_t table[3][3] = {
        {saveRecord.easyPlays, saveRecord.easyClears, saveRecord.easyFirstClear},
        {saveRecord.middlePlays, saveRecord.middleClears, saveRecord.middleFirstClear},
        {saveRecord.hardestPlays, saveRecord.hardestClears, saveRecord.hardestFirstClear},
    };
    return table[difficulty][counter];
}

}  // namespace

std::string CountText(int32_t value) {
    if (value == 0)
        return "-";
    // 16 bytes hold any int32 in decimal, sign included (at most 11 characters); a negative
    // counter prints as such, e.g. -5.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string ResultsPlaysTotalText() {
    return "総プレイ回数:" + CountText(WrappingSum(saveRecord.easyPlays, saveRecord.middlePlays,
                                                   saveRecord.hardestPlays));
}

std::string ResultsClearsTotalText() {
    return "総クリア回数:" + CountText(WrappingSum(saveRecord.easyClears, saveRecord.middleClears,
                                                   saveRecord.hardestClears));
}

std::string ResultsTableText(int row, int column) {
    // Anything outside the 4 x 4 grid is empty text; (2, 3), for one, is middleFirstClear.
    if (row < 0 || row >= kTableRows || column < 0 || column >= kTableColumns) {
        return "";
    }
    if (row == 0)
        return kTableHead[column];
    if (column == 0)
        return kDifficultyNames[row - 1];
    return CountText(DifficultyCounter(row - 1, column - 1));
}

// Signed tests: a negative first clear loaded from a file is no clear.
bool ResultsBadgeEarned() {
    return saveRecord.easyFirstClear > 0 && saveRecord.middleFirstClear > 0 &&
           saveRecord.hardestFirstClear > 0;
}

const char* ResultsAdviceText() {
    // The highest difficulty with a positive first clear decides, whatever the lower ones hold.
    if (saveRecord.hardestFirstClear > 0)
        return "Thank You for Playing!";
    if (saveRecord.middleFirstClear > 0)
        return "次は上級にチャレンジ！";
    if (saveRecord.easyFirstClear > 0)
        return "初級が許されるのは小学生までだよねー(笑)";
    return "まずは初級にチャレンジ！";
}

void DrawResults() {
    Colour white = MakeColour(255, 255, 255);
    Colour grey = MakeColour(128, 128, 128);

    // The panel is grey at half opacity; blending goes off again before the outlines.
    SetBlending(1, 128);
    PaintBox(50, 100, 590, 350, grey, 1);
    SetBlending(0, 0);
    // Five unfilled rectangles, each one pixel wider on every side: 50,100-590,350 out to
    // 46,96-594,354.
    for (int i = 0; i < kOutlines; ++i) {
        PaintBox(50 - i, 100 - i, 590 + i, 350 + i, white, 0);
    }

    // Totals use font20; the table cells use the default font.
    PrintFormattedWithFont(185, 125, white, assets.font20, "%s", ResultsPlaysTotalText().c_str());
    PrintFormattedWithFont(185, 145, white, assets.font20, "%s", ResultsClearsTotalText().c_str());

    for (int row = 0; row < kTableRows; ++row) {
        for (int column = 0; column < kTableColumns; ++column) {
            PrintFormatted(kTableX + kColumnStep * column, kTableY + kRowStep * row, white, "%s",
                           ResultsTableText(row, column).c_str());
        }
    }

    // Drawn after the text, so the badge covers anything beneath it at 80, 110.
    if (ResultsBadgeEarned()) {
        BlitImage(80, 110, assets.clearBadge, 1);
    }
    PrintFormattedWithFont(70, 310, white, assets.font20, "%s", ResultsAdviceText());
}
