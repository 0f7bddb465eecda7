// The pause notice and the controls card, drawn over a copy of the shown
// frame in the game's own dotted face.
#include "platform/internal/overlay.h"

#include "platform/internal/core.h"

namespace {

// Large text is drawn at twice the small size, so a large line takes 32 rows and a small one 16.
constexpr int kLargeText = 32;  // the face's dots doubled
constexpr int kSmallText = 16;  // one dot a pixel
constexpr Colour kInk = 0xFFFFFF;
constexpr Colour kEdge = 0x000000;
constexpr Colour kHeading = 0xFFCE48;
constexpr Colour kKeyInk = 0x78DADC;
constexpr Colour kHintInk = 0xB4ACD0;

// Left edges of the card's three text columns (keys, English, Japanese); rows sit 20 pixels apart.
constexpr int kKeyColumn = 36;
constexpr int kEnglishColumn = 190;
constexpr int kJapaneseColumn = 424;
constexpr int kRowStep = 20;
// Rows 190 to 300, enough to hold all three notice lines at 200, 250 and 278, since the last one
// ends by row 294.
constexpr int kPauseBandTop = 190, kPauseBandBottom = 300;

struct CardRow {
    const char* keys;
    const char* english;
    const char* japanese;
};

constexpr CardRow kKeyboardRows[] = {
    {"A  D", "player 1 walks left, right", "1P が左右に歩く"},
    {"J  L", "player 2 walks left, right", "2P が左右に歩く"},
    {"W  I  SPACE", "both players jump at once", "ふたり同時にジャンプ"},
    {"SPACE", "start, skip, back to title", "開始・スキップ・もどる"},
    {"A  S  D", "easy, middle, hardest level", "初級・中級・上級"},
    {"R", "back to the level select", "レベル選択へもどる"},
    {"P  Esc", "pause", "ポーズ"},
    {"F1", "this card", "この説明"},
    {"Alt+Enter", "full screen", "全画面"},
};

constexpr CardRow kPadRows[] = {
    {"pad 1, pad 2", "player 1, player 2", "1P・2P"},
    {"d-pad, stick", "walk", "歩く"},
    {"south, east", "jump", "ジャンプ"},
    {"Start", "SPACE; hold 1 s: pause", "SPACE・長おしでポーズ"},
    {"Back", "R", "R"},
    {"west north L/R", "A  S  D", "A・S・D"},
};

// The frame must hold a full 640 x 480 screen; every pixel is blended toward black.
void Dim(uint32_t* frame) {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
        frame[i] = BlendPixel(frame[i], 0x000000, kDimAmount);
}

// Fills [x1, x2) x [y1, y2) with no clipping, so the corners must lie inside the frame.
void Box(uint32_t* frame, int x1, int y1, int x2, int y2, Colour colour) {
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x)
            frame[y * kScreenWidth + x] = colour;
    }
}

// Integer halving: when the space left is odd, the text sits half a pixel to the left. Each
// centred line gets a black edge.
void Centred(uint32_t* frame, int y, int size, const char* text, Colour ink) {
    const int x = (kScreenWidth - OverlayTextWidth(size, text)) / 2;
    DrawOverlayText(frame, x, y, size, text, ink, &kEdge);
}

// Returns the y just below the last row, y + count x 20. Nine keyboard rows from 100 return 280.
int Rows(uint32_t* frame, int y, const CardRow* rows, int count) {
    for (int i = 0; i < count; ++i, y += kRowStep) {
        DrawOverlayText(frame, kKeyColumn, y, kSmallText, rows[i].keys, kKeyInk, nullptr);
        DrawOverlayText(frame, kEnglishColumn, y, kSmallText, rows[i].english, kInk, nullptr);
        DrawOverlayText(frame, kJapaneseColumn, y, kSmallText, rows[i].japanese, kInk, nullptr);
    }
    return y;
}

void DrawPause(uint32_t* frame) {
    // A darker band under the notice, so it reads over any picture.
    for (int i = kPauseBandTop * kScreenWidth; i < kPauseBandBottom * kScreenWidth; ++i)
        frame[i] = BlendPixel(frame[i], 0x000000, kDimAmount);
    Centred(frame, 200, kLargeText, "PAUSED — P to continue", kInk);
    Centred(frame, 250, kSmallText, "ポーズ中 — P でつづける", kInk);
    Centred(frame, 278, kSmallText, "Esc or a pad's Start also continue · F1 controls", kHintInk);
}

void DrawCard(uint32_t* frame) {
    Box(frame, kCardLeft, kCardTop, kCardRight, kCardBottom, kCardRim);
    // Inset by two pixels, leaving a two-pixel rim in the rim colour.
    Box(frame, kCardLeft + 2, kCardTop + 2, kCardRight - 2, kCardBottom - 2, kCardPanel);
    Centred(frame, 28, kLargeText, "CONTROLS  操作", kHeading);
    int y = 76;
    DrawOverlayText(frame, kKeyColumn, y, kSmallText, "Keyboard  キーボード", kHeading, nullptr);
    y = Rows(frame, y + 24, kKeyboardRows, sizeof kKeyboardRows / sizeof kKeyboardRows[0]);
    // With y at 280, the pads heading lands at 288 and its six rows at 312 .. 412, ending before
    // the hint line at 436.
    DrawOverlayText(frame, kKeyColumn, y + 8, kSmallText, "Pads  ゲームパッド", kHeading, nullptr);
    Rows(frame, y + 32, kPadRows, sizeof kPadRows / sizeof kPadRows[0]);
    Centred(frame, 436, kSmallText, "Press any key — なにかキーをおしてね", kHintInk);
}

}  // namespace

// kNone leaves the frame as it is. Any other overlay dims the whole frame first; kPause draws the
// notice, and every other value draws the card.
void DrawOverlay(uint32_t* frame, Overlay overlay) {
    if (overlay == Overlay::kNone)
        return;
    Dim(frame);
    if (overlay == Overlay::kPause)
        DrawPause(frame);
    else
        DrawCard(frame);
}
