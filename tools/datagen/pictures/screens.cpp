// The full-screen pictures: backdrop, flame frame, title, logo, ending,
// game over, the clear badge and the window icon.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pictures.h"

namespace pictures {

namespace {

constexpr int kW = 640, kH = 480;
constexpr float kPi = 3.14159265f;

float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFF) / 65535.0f; }

// The cave wall: irregular stones (a jittered cell pattern) set in dark
// mortar, dim and low in contrast so tiles and heroes stand out against it.
struct Glow {
    float x = 0.0f, y = 0.0f, radius = 1.0f, amount = 0.0f;
};

void PaintCaveWall(Canvas& c, float brightness, uint32_t seed, const Ramp& ramp = kCaveRamp,
                   Glow glow = {}) {
    const float cell = 44.0f;
    Paint(c, 0, 0, c.w - 1, c.h - 1, [&](int x, int y, Rgb& out) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const int gx = static_cast<int>(px / cell), gy = static_cast<int>(py / cell);
        float f1 = 1e9f, f2 = 1e9f, ox = 0.0f, oy = 0.0f;
        uint32_t id = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                uint32_t h = Hash(gx + i, gy + j, seed);
                float fx = (static_cast<float>(gx + i) + 0.15f + 0.7f * Unit(h)) * cell;
                float fy = (static_cast<float>(gy + j) + 0.15f + 0.7f * Unit(h >> 16)) * cell;
                float dx = (px - fx) * 0.8f, dy = py - fy;  // stones lie a little wide
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < f1) {
                    f2 = f1;
                    f1 = d;
                    id = h;
                    ox = dx;
                    oy = dy;
                } else if (d < f2) {
                    f2 = d;
                }
            }
        const float edge = f2 - f1;
        float v;
        if (edge < 2.2f) {
            v = 0.02f;
        } else {
            v = 0.3f + 0.12f * (Unit(id * 7u) - 0.5f);
            v -= (ox + oy) / cell * 0.12f;  // lit from the upper left
            if (edge < 4.5f)
                v -= 0.06f;  // rounded rims
            v += (Noise(px * 0.15f, py * 0.15f, seed + 5) - 0.5f) * 0.12f;
        }
        // Darker toward the ceiling and into the corners.
        const float ex = px / static_cast<float>(c.w) - 0.5f,
                    ey = py / static_cast<float>(c.h) - 0.55f;
        v = v * brightness - 0.1f * (1.0f - py / static_cast<float>(c.h)) -
            0.35f * (ex * ex + ey * ey);
        const float lx = (px - glow.x) / glow.radius, ly = (py - glow.y) / glow.radius;
        const float near = std::max(0.0f, 1.0f - std::sqrt(lx * lx + ly * ly));
        v += glow.amount * near * near;
        out = RampAt(ramp, v, x, y);
        return true;
    });
    // Tiny crystals glinting in the mortar.
    for (int i = 0; i < 60; ++i) {
        uint32_t h = Hash(i, 99, seed);
        int x = static_cast<int>(h % static_cast<uint32_t>(c.w));
        int y = static_cast<int>((h >> 12) % static_cast<uint32_t>(c.h));
        Rgb col = (i % 3 == 0) ? pal::teal2 : pal::slime3;
        c.Set(x, y, col);
        if (i % 4 == 0) {
            c.Set(x + 1, y, pal::cave5);
            c.Set(x - 1, y, pal::cave5);
            c.Set(x, y - 1, pal::cave5);
            c.Set(x, y + 1, pal::cave5);
        }
    }
}

// A row of ground blocks with their tops at y.
void GroundRow(Canvas& c, int y) {
    Canvas block = DrawGroundBlock();
    for (int x = 0; x < c.w; x += 48)
        Blit(c, block, x, y);
    Paint(c, 0, y + 48, c.w - 1, c.h - 1, [&](int px, int py, Rgb& out) {
        float v = 0.14f - 0.002f * static_cast<float>(py - y - 48) +
                  static_cast<float>(Hash(px, py, 9) & 255) / 255.0f * 0.1f;
        out = RampAt(kEarthRamp, v, px, py);
        return true;
    });
}

// Draws a character picture scaled up with its feet on the line groundY.
void StandCharacter(Canvas& c, int pose, int frame, int player, int centreX, int groundY, int scale,
                    bool mirror = false) {
    Canvas cell = DrawCharacter(pose, frame, player);
    Blit(c, cell, centreX - 24 * scale, groundY - 26 * scale, scale, mirror);
}

void Sparkle(Canvas& c, int x, int y, Rgb rim, Rgb core) {
    Pattern(c, x - 2, y - 2, {"..r..", "..r..", "rrWrr", "..r..", "..r.."},
            {{'r', rim}, {'W', core}});
}

// A wooden sign with a paper face, for the black key hints of the title.
void Sign(Canvas& c, int x0, int y0, int x1, int y1) {
    FillRect(c, x0 - 4, y0 - 4, x1 - x0 + 9, y1 - y0 + 9, pal::ink);
    Paint(c, x0 - 3, y0 - 3, x1 + 3, y1 + 3, [&](int x, int y, Rgb& out) {
        float v =
            0.55f + 0.2f * std::sin(static_cast<float>(y) * 0.9f + static_cast<float>(x) * 0.05f);
        if (y == y0 - 3 || x == x0 - 3)
            v = 0.85f;
        if (y == y1 + 3 || x == x1 + 3)
            v = 0.25f;
        out = RampAt(kEarthRamp, v, x, y);
        return true;
    });
    FillRect(c, x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3, pal::earth1);
    FillRect(c, x0, y0, x1 - x0 + 1, y1 - y0 + 1, pal::paper);
    for (int x = x0; x <= x1; ++x)
        c.Set(x, y1, pal::earth5);
    // Nails.
    c.Set(x0 - 2, y0 - 2, pal::stone4);
    c.Set(x1 + 2, y0 - 2, pal::stone4);
    c.Set(x0 - 2, y1 + 2, pal::stone4);
    c.Set(x1 + 2, y1 + 2, pal::stone4);
}

}  // namespace

Canvas DrawBack() {
    Canvas c(kW, kH);
    PaintCaveWall(c, 1.0f, 2024);
    return c;
}

// The frame over every stage. The danger is the ceiling coming down and the
// drop at the bottom, so the fire stays low: a solid band of kFlameBand rows
// along the bottom edge with tongues rising at most kFlameReach rows, gaps
// between them, so a hero standing there stays in sight. The side walls are
// safe and look it: a dark vignette, no fire.
namespace {

constexpr int kFlameTongueSpacing = 32;

// The height of the tongue over column x (0 in a gap), and how far it sways.
struct Tongue {
    float centre, halfWidth, height;
};

Tongue TongueNear(int x) {
    const int i = x / kFlameTongueSpacing;
    const uint32_t h = Hash(i, 3, 61);
    Tongue t;
    t.centre = static_cast<float>(i * kFlameTongueSpacing) + 10.0f + 12.0f * Unit(h);
    t.halfWidth = 5.0f + 3.0f * Unit(h >> 8);
    const float reach = static_cast<float>(kFlameReach - kFlameBand);
    t.height = reach * (0.55f + 0.45f * Unit(h >> 16));
    return t;
}

// Whether the pixel `up` rows above the band's top row burns.
bool InTongue(int x, int up) {
    if (up <= 0)
        return true;
    const Tongue t = TongueNear(x);
    const float rise = static_cast<float>(up) / t.height;
    if (rise >= 1.0f)
        return false;
    const float sway = 1.5f * std::sin(static_cast<float>(up) * 0.45f + t.centre);
    const float half = t.halfWidth * std::pow(1.0f - rise, 0.8f);
    return std::fabs(static_cast<float>(x) + 0.5f - (t.centre + sway)) < half;
}

void PaintFlameBand(Canvas& c) {
    const int bandTop = kH - kFlameBand;
    Paint(c, 0, kH - kFlameReach, kW - 1, kH - 1, [&](int x, int y, Rgb& out) {
        const int up = bandTop - y;
        if (!InTongue(x, up))
            return false;
        float heat = static_cast<float>(y - (kH - kFlameReach)) / static_cast<float>(kFlameReach);
        heat +=
            (Noise(static_cast<float>(x) * 0.2f, static_cast<float>(y) * 0.3f, 19) - 0.5f) * 0.25f;
        if (!InTongue(x, up + 1))  // the rim against the dark above
            heat = std::min(heat, 0.2f);
        out = RampAt(kFireRamp, 0.1f + 0.9f * heat, x, y);
        return true;
    });
}

// Darkness that thickens toward the side edges, dithered: solid at the very
// edge, thinning out over kVignetteWidth columns.
void PaintSideVignette(Canvas& c) {
    constexpr int kSolid = 4;
    for (int y = 0; y < kH; ++y) {
        for (int d = 0; d < kVignetteWidth; ++d) {
            const float cover = d < kSolid
                                    ? 1.0f
                                    : 1.0f - static_cast<float>(d - kSolid + 1) /
                                                 static_cast<float>(kVignetteWidth - kSolid + 1);
            for (int x : {d, kW - 1 - d}) {
                if (Bayer(x, y) < cover)
                    c.Set(x, y, d < kSolid / 2 ? pal::ink : pal::cave0);
            }
        }
    }
}

}  // namespace

Canvas DrawFlame() {
    Canvas c(kW, kH);
    PaintFlameBand(c);
    PaintSideVignette(c);
    // The ceiling's teeth along the top edge: a warning of what comes down.
    DrawCeilingTeeth(c, 0, kW - 1, 0, 8, 26, 32, 77);
    return c;
}

namespace {

// The letters of the logotype, two cells thick, drawn as text.
struct Letter {
    std::vector<const char*> rows;
};

const Letter kLogoLetters[] = {
    {{"##.....##", "###...###", "####.####", "##.###.##", "##..#..##", "##.....##", "##.....##",
      "##.....##", "##.....##"}},
    {{".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "#######",
      ".#####."}},
    {{"######.", "#######", "##...##", "##...##", "######.", "#####..", "##.###.", "##..###",
      "##...##"}},
    {{"##...##", "##...##", "##...##", "##...##", "###.###", ".##.##.", ".#####.", "..###..",
      "...#..."}},
    {{"######", "######", "..##..", "..##..", "..##..", "..##..", "..##..", "######", "######"}},
    {{".######", "#######", "##.....", "######.", ".######", ".....##", ".....##", "#######",
      "######."}},
    {{"##...##", "##..###", "##.###.", "#####..", "####...", "#####..", "##.###.", "##..###",
      "##...##"}},
};

}  // namespace

Canvas DrawLogo() {
    Canvas c(kW, kH);
    constexpr int kCellPx = 9, kGap = 9, kTop = 20;
    int width = -kGap;
    for (const Letter& l : kLogoLetters)
        width += static_cast<int>(std::strlen(l.rows[0])) * kCellPx + kGap;
    Canvas mask(kW, kH);
    int x = (kW - width) / 2;
    for (const Letter& l : kLogoLetters) {
        Pattern(mask, x, kTop, l.rows, {{'#', pal::white}}, kCellPx);
        x += static_cast<int>(std::strlen(l.rows[0])) * kCellPx + kGap;
    }
    const int height = 9 * kCellPx;
    // Molten gold, bevelled: lit top edges, shaded undersides.
    Canvas letters(kW, kH);
    Paint(letters, 0, kTop, kW - 1, kTop + height, [&](int px, int py, Rgb& out) {
        if (!mask.Opaque(px, py))
            return false;
        float v = 0.95f - 0.65f * static_cast<float>(py - kTop) / static_cast<float>(height);
        if (!mask.Opaque(px, py - 2) || !mask.Opaque(px - 2, py))
            v = 1.0f;
        else if (!mask.Opaque(px, py + 3) || !mask.Opaque(px + 3, py))
            v = 0.1f;
        out = RampAt(kGoldRamp, v, px, py);
        return true;
    });
    Outline(letters, pal::earth1, true);
    Outline(letters, pal::ink, true);
    Outline(letters, pal::ink, false);
    // A deep drop shadow that lifts the name off the picture.
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
            if (letters.Opaque(px, py))
                c.Set(px + 5, py + 6, pal::cave0);
    Blit(c, letters, 0, 0);
    const std::string tagline = "THE CEILING IS COMING DOWN";
    FancyText(c, (kW - TextWidth(tagline, 2)) / 2, kTop + height + 12, tagline,
              {pal::earth3, pal::earth4, pal::earth5, pal::paper}, 2);
    return c;
}

// A stone knocked loose from the ceiling, with lines that show it falling.
void FallingStone(Canvas& c, int x, int y, float r) {
    Canvas stone(c.w, c.h);
    ShadeEllipse(stone, static_cast<float>(x), static_cast<float>(y), r, r * 0.85f, kEarthRamp,
                 -0.05f);
    Outline(stone, pal::ink);
    Blit(c, stone, 0, 0);
    const int lines[] = {-1, 1};
    for (int dx : lines) {
        int lx = x + dx * static_cast<int>(r * 0.6f);
        for (int yy = y - static_cast<int>(r) - 14; yy < y - static_cast<int>(r) - 3; ++yy)
            c.Set(lx, yy, pal::cave5);
    }
}

Canvas DrawTitle() {
    Canvas c(kW, kH);
    // Warm light around the heroes, fading into the dark corners.
    PaintCaveWall(c, 1.1f, 7, kCaveRamp, {260.0f, 330.0f, 300.0f, 0.22f});
    DrawCeilingTeeth(c, 0, kW - 1, 0, 22, 34, 32, 8);
    FallingStone(c, 70, 190, 8.0f);
    FallingStone(c, 540, 250, 6.0f);
    FallingStone(c, 600, 150, 4.5f);
    GroundRow(c, 400);
    // Crystals growing from the ground at both sides.
    Canvas crystals = DrawCrystals();
    Blit(c, crystals, -6, 400 - 86, 2);
    Blit(c, crystals, 540, 400 - 44, 1, true);
    Sparkle(c, 130, 260, pal::teal3, pal::white);
    Sparkle(c, 560, 190, pal::slime4, pal::white);
    Sparkle(c, 470, 150, pal::teal3, pal::white);
    Sparkle(c, 380, 250, pal::slime4, pal::white);
    // The heroes and the slime.
    StandCharacter(c, 0, 0, 1, 170, 400, 3);
    StandCharacter(c, 3, 1, 2, 285, 372, 3);
    Blit(c, DrawSlime(0), 350, 400 - 128, 2);
    Sign(c, 424, 422, 629, 463);
    return c;
}

Canvas DrawGameOver(int crushedPlayer) {
    Canvas c(kW, kH);
    PaintCaveWall(c, 0.85f, 13);
    // The ceiling has come right down.
    DrawCeilingTeeth(c, 0, kW - 1, 0, 170, 44, 40, 21);
    GroundRow(c, 380);
    const int survivor = crushedPlayer == 1 ? 2 : 1;
    StandCharacter(c, 4, 3, crushedPlayer, 330, 380, 4);
    Blit(c, DrawMourner(survivor, 1), 130 - 24 * 3, 380 - 26 * 3, 3);
    // The crushed one's crystal, knocked away.
    Canvas gem(48, 48);
    Canvas cell = DrawCharacter(4, 1, crushedPlayer);
    BlitRegion(gem, cell, 26, 0, 14, 12, 0, 0);
    Blit(c, gem, 520, 352, 3);
    const std::string title = "GAME OVER";
    FancyText(c, (kW - TextWidth(title, 8)) / 2, 52, title, kFireRamp, 8);
    const std::string hint = "SPACE: TITLE    R: RETRY";
    FancyText(c, (kW - TextWidth(hint, 2)) / 2, 446, hint,
              {pal::earth4, pal::earth5, pal::paper, pal::white}, 2);
    return c;
}

Canvas DrawEnding() {
    Canvas c(kW, kH);
    const int horizon = 330;
    // Dawn outside the cave.
    Paint(c, 0, 0, kW - 1, horizon, [&](int x, int y, Rgb& out) {
        out = RampAt(kSkyRamp, static_cast<float>(y) / static_cast<float>(horizon) * 1.05f, x, y);
        return true;
    });
    for (int i = 0; i < 50; ++i) {
        uint32_t h = Hash(i, 3, 5);
        int x = static_cast<int>(h % kW), y = static_cast<int>((h >> 10) % 140);
        c.Set(x, y, i % 5 == 0 ? pal::teal4 : pal::white);
    }
    // The rising sun, just over the hills.
    Paint(c, 400, 200, 540, 300, [&](int x, int y, Rgb& out) {
        float dx = static_cast<float>(x) - 470.0f, dy = static_cast<float>(y) - 268.0f;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 44.0f)
            return false;
        out = d > 40.0f ? pal::fire1 : (d > 32.0f ? pal::fire2 : pal::fire3);
        return true;
    });
    // Far hills.
    Paint(c, 0, 230, kW - 1, horizon + 40, [&](int x, int y, Rgb& out) {
        float fx = static_cast<float>(x);
        float hill =
            290.0f - 30.0f * Fractal(fx * 0.006f, 0.0f, 17, 3) - 12.0f * std::sin(fx * 0.012f);
        if (static_cast<float>(y) < hill)
            return false;
        out = RampAt(kCaveRamp, 0.55f - 0.2f * (static_cast<float>(y) - hill) / 60.0f, x, y);
        return true;
    });
    GroundRow(c, 360);
    // The cliff with the cave mouth the heroes came out of.
    Canvas rock(kW, kH);
    PaintCaveWall(rock, 1.6f, 31, kStoneRamp);
    Canvas cliff(kW, kH);
    Paint(cliff, 0, 0, 220, 359, [&](int x, int y, Rgb& out) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float edge = 140.0f + 40.0f * Fractal(fy * 0.015f, 2.0f, 23, 3) + 0.08f * fy;
        if (fx > edge)
            return false;
        const float ax = (fx - 68.0f) / 50.0f, ay = (fy - 360.0f) / 105.0f;
        if (ax * ax + ay * ay < 1.0f) {
            out = RampAt(kCaveRamp, 0.05f - 0.25f * ay, x, y);  // the dark mouth
            return true;
        }
        out = fx > edge - 3.0f ? pal::stone0 : rock.Get(x, y);
        return true;
    });
    Outline(cliff, pal::ink);
    Blit(c, cliff, 0, 0);
    // Everyone leaps for joy.
    StandCharacter(c, 3, 0, 1, 250, 330, 3);
    StandCharacter(c, 3, 1, 2, 380, 310, 3);
    Blit(c, DrawSlime(2), 480, 360 - 128, 2);
    Sparkle(c, 210, 200, pal::fire2, pal::white);
    Sparkle(c, 420, 190, pal::fire2, pal::white);
    Sparkle(c, 320, 240, pal::teal3, pal::white);
    const std::string title = "YOU MADE IT!";
    FancyText(c, (kW - TextWidth(title, 6)) / 2, 44, title, kGoldRamp, 6);
    const std::string sub = "OUT OF THE CAVE AT LAST";
    FancyText(c, (kW - TextWidth(sub, 2)) / 2, 104, sub, {pal::earth5, pal::paper, pal::white}, 2);
    const std::string hint = "SPACE: TITLE";
    FancyText(c, (kW - TextWidth(hint, 2)) / 2, 446, hint,
              {pal::earth4, pal::earth5, pal::paper, pal::white}, 2);
    return c;
}

Canvas DrawClearBadge() {
    constexpr int kSize = 80;
    Canvas c(kSize, kSize);
    // Two ribbon tails, one in each hero's colour.
    FillPolygon(c, {{24, 48}, {36, 52}, {30, 79}, {25, 73}, {18, 77}}, pal::teal2);
    FillPolygon(c, {{56, 48}, {44, 52}, {50, 79}, {55, 73}, {62, 77}}, pal::coral2);
    Line(c, 26, 52, 21, 74, pal::teal3);
    Line(c, 54, 52, 59, 74, pal::coral3);
    // The medal.
    const float cx = 40.0f, cy = 33.0f;
    ShadeEllipse(c, cx, cy, 29.0f, 29.0f, kGoldRamp, -0.1f);
    FillEllipse(c, cx, cy, 24.0f, 24.0f, pal::gold0);
    ShadeEllipse(c, cx, cy, 23.0f, 23.0f, kGoldRamp, 0.05f);
    std::vector<Pt> star;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        float r = (i % 2 == 0) ? 16.0f : 7.0f;
        star.push_back({cx + r * std::cos(a), cy - 3.0f + r * std::sin(a)});
    }
    Canvas s(kSize, kSize);
    FillPolygon(s, star, pal::fire3);
    Paint(s, 0, 0, kSize - 1, kSize - 1, [&](int x, int y, Rgb& out) {
        if (!s.Opaque(x, y))
            return false;
        out = (static_cast<float>(x) > cx) ? pal::fire2 : pal::fire3;
        return true;
    });
    Outline(s, pal::gold0);
    Blit(c, s, 0, 0);
    // The word on a banner across the medal.
    Paint(c, 12, 44, 67, 55, [&](int x, int y, Rgb& out) {
        out = RampAt(kCoralRamp, y < 46 ? 0.8f : 0.45f - 0.03f * static_cast<float>(y - 46), x, y);
        return true;
    });
    Text(c, 26, 46, "CLEAR", pal::white, 1);
    Outline(c, pal::ink);
    Sparkle(c, 14, 10, pal::fire2, pal::white);
    return c;
}

Canvas DrawIcon() {
    Canvas c(32, 32);
    Canvas cell = DrawCharacter(0, 0, 1);
    BlitRegion(c, cell, 8, 0, 32, 28, 0, 4);
    return c;
}

}  // namespace pictures
