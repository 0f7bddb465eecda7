// morvisk-gen-pictures: draws every picture of the game by code.
//
// Pictures are built on a Canvas of RGB pixels in which pure green marks
// "nothing here" (the game loads every picture with that transparent key).
// Everything is drawn with the one palette below, shaded with ordered
// dithering, so the whole game shares a single look: a dusky purple cave,
// brown rock, warm fire, a teal hero and a coral hero.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Rgb {
    uint8_t r, g, b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The transparent colour of every picture, and what an opaque pixel that
// would equal it becomes instead.
inline constexpr Rgb kKey{0, 255, 0};
inline constexpr Rgb kKeyNeighbour{0, 254, 0};

using Ramp = std::vector<Rgb>;  // dark to light

// ---- The palette: every colour the game's pictures use -------------------
namespace pal {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb ink{20, 12, 28};  // outlines
// Cave wall, deep purple.
inline constexpr Rgb cave0{24, 15, 34}, cave1{36, 23, 50}, cave2{50, 33, 66}, cave3{68, 47, 86},
    cave4{90, 65, 110}, cave5{118, 90, 140};
// Cut stone, cool purple-grey.
inline constexpr Rgb stone0{46, 38, 62}, stone1{74, 64, 94}, stone2{106, 96, 128},
    stone3{144, 134, 166}, stone4{188, 180, 208};
// Earth and the ceiling's rock; earth2 is the ceiling's own brown.
inline constexpr Rgb earth0{46, 24, 14}, earth1{78, 40, 16}, earth2{128, 64, 0},
    earth3{166, 98, 34}, earth4{206, 144, 72}, earth5{236, 196, 128};
inline constexpr Rgb paper{248, 232, 196};
// Fire and gold.
inline constexpr Rgb ember0{92, 16, 26}, ember1{158, 32, 30}, fire0{214, 70, 32},
    fire1{246, 136, 40}, fire2{255, 206, 72}, fire3{255, 246, 196};
inline constexpr Rgb gold0{140, 82, 20}, gold1{206, 138, 30};
// Player 1, teal.
inline constexpr Rgb teal0{16, 52, 74}, teal1{28, 100, 128}, teal2{50, 160, 178},
    teal3{120, 218, 220}, teal4{206, 250, 244};
// Player 2, coral.
inline constexpr Rgb coral0{98, 22, 38}, coral1{176, 50, 58}, coral2{232, 98, 76},
    coral3{255, 160, 120}, coral4{255, 218, 192};
// The slime, purple.
inline constexpr Rgb slime0{44, 18, 64}, slime1{82, 36, 116}, slime2{128, 62, 168},
    slime3{172, 104, 212}, slime4{214, 164, 240}, slime5{244, 226, 255};
// Acid and bramble.
inline constexpr Rgb acid0{34, 68, 26}, acid1{70, 130, 30}, acid2{132, 198, 48},
    acid3{204, 242, 112};
inline constexpr Rgb vine0{28, 44, 26}, vine1{52, 86, 40}, vine2{96, 132, 56};
inline constexpr Rgb bone{226, 214, 190};
// The sky outside the cave.
inline constexpr Rgb sky0{38, 28, 78}, sky1{84, 48, 120}, sky2{158, 70, 128}, sky3{226, 112, 108},
    sky4{255, 170, 100};
}  // namespace pal

// Ramps built from the palette, dark to light.
extern const Ramp kCaveRamp, kStoneRamp, kEarthRamp, kFireRamp, kGoldRamp, kTealRamp, kCoralRamp,
    kSlimeRamp, kAcidRamp, kVineRamp, kSkyRamp;

// ---- Canvas -----------------------------------------------------------------
struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgb> px;

    Canvas(int width, int height, Rgb fill = kKey);
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool Opaque(int x, int y) const { return Inside(x, y) && !(px[y * w + x] == kKey); }
    Rgb Get(int x, int y) const { return px[y * w + x]; }
    // Paints one opaque pixel; never lets it become the transparent key.
    void Set(int x, int y, Rgb c);
    void Clear(int x, int y) {
        if (Inside(x, y))
            px[y * w + x] = kKey;
    }
};

struct Pt {
    float x, y;
};

// A 4 × 4 ordered-dither threshold in (0, 1).
float Bayer(int x, int y);
// The ramp colour for a light value v in [0, 1], dithered between steps.
Rgb RampAt(const Ramp& ramp, float v, int x, int y);

// Deterministic integer hash and smooth value noise in [0, 1]; no state, so
// the same call always gives the same value.
uint32_t Hash(int x, int y, uint32_t seed);
float Noise(float x, float y, uint32_t seed);
float Fractal(float x, float y, uint32_t seed, int octaves);

// Calls paint(x, y) for every pixel of the box; paint returns whether to set
// the pixel and writes its colour.
using PaintFn = std::function<bool(int x, int y, Rgb& out)>;
void Paint(Canvas& c, int x0, int y0, int x1, int y1, const PaintFn& paint);

void FillRect(Canvas& c, int x, int y, int w, int h, Rgb col);
void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, Rgb col);
// An ellipse lit like a ball from the upper left; bias brightens or darkens.
void ShadeEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Ramp& ramp,
                  float bias = 0.0f);
bool InPolygon(const std::vector<Pt>& poly, float x, float y);
void FillPolygon(Canvas& c, const std::vector<Pt>& poly, Rgb col);
void Line(Canvas& c, float x0, float y0, float x1, float y1, Rgb col, float width = 1.0f);
// Rings every opaque area with a one-pixel border of col (4-neighbourhood,
// or 8 with corners).
void Outline(Canvas& c, Rgb col, bool corners = false);
// Copies the opaque pixels of src, each as a scale × scale block.
void Blit(Canvas& dst, const Canvas& src, int dx, int dy, int scale = 1, bool mirror = false);
void BlitRegion(Canvas& dst, const Canvas& src, int sx, int sy, int sw, int sh, int dx, int dy,
                int scale = 1);

// A small picture written as text: each character is looked up in keys
// ("c=colour" pairs); spaces and dots are left alone.
struct PatternKey {
    char ch;
    Rgb colour;
};
void Pattern(Canvas& c, int x, int y, const std::vector<const char*>& rows,
             const std::vector<PatternKey>& keys, int scale = 1);

// ---- Pixel font -----------------------------------------------------------
int TextWidth(const std::string& text, int scale);
void Text(Canvas& c, int x, int y, const std::string& text, Rgb col, int scale);
// Text with a dark outline and drop shadow, filled with a vertical ramp.
void FancyText(Canvas& c, int x, int y, const std::string& text, const Ramp& fill, int scale,
               Rgb outline = pal::ink);

// ---- The game's pictures ----------------------------------------------------
// Character and scenery sheet, tiles, slime.
Canvas DrawCharacterSheet();
Canvas DrawTiles();
Canvas DrawSlimeSheet();
// One character picture of 48 × 48: pose 0..5, frame 0..3, player 1 or 2.
Canvas DrawCharacter(int pose, int frame, int player);
// A hero in tears, for the game-over pictures (48 × 48).
Canvas DrawMourner(int player, int facing);
// Scenery blocks of 48 × 48.
Canvas DrawCeilingBlock();
Canvas DrawGroundBlock();
Canvas DrawDecorationBlock();
// The crystal cluster of the decoration block, on its own (48 × 48).
Canvas DrawCrystals();
Canvas DrawSlime(int frame);
// Down-pointing rock teeth under a brown band, shared by the ceiling block
// and the flame frame so the danger looks the same everywhere.
void DrawCeilingTeeth(Canvas& c, int x0, int x1, int bandTop, int bandBottom, int toothLen,
                      int toothWidth, uint32_t seed);

// Full screens.
Canvas DrawBack();
// flame.bmp: a solid band of kFlameBand rows along the bottom with tongues
// reaching kFlameReach rows up, gaps between them; a dark vignette (no fire)
// of kVignetteWidth columns along each side; the ceiling's teeth on top.
inline constexpr int kFlameBand = 14;
inline constexpr int kFlameReach = 28;
inline constexpr int kVignetteWidth = 14;
Canvas DrawFlame();
Canvas DrawTitle();
Canvas DrawLogo();
Canvas DrawEnding();
Canvas DrawGameOver(int crushedPlayer);
Canvas DrawClearBadge();
Canvas DrawIcon();

// Writes a 24-bit bottom-up BMP; returns false on a write error.
bool WriteBmp(const std::string& path, const Canvas& c);

// ---- Desktop icons ----------------------------------------------------------
// The sizes of the hicolor theme that the icon is made in.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The art scaled to size × size by area averaging: RGBA rows, top first,
// the transparent key as alpha 0.
std::vector<uint8_t> ResizeToRgba(const Canvas& art, int size);
// Writes <themeFolder>/<N>x<N>/apps/<name>.png for every size.
bool WriteIcons(const std::string& themeFolder, const std::string& name);

}  // namespace pictures
