// The map's seven tiles and the purple slime.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "pictures.h"

namespace pictures {

namespace {

// Every tile is 32 by 32; DrawTiles sets seven of them side by side in a sheet 224 pixels wide.
constexpr int kTile = 32;
constexpr float kPi = 3.14159265f;

// Per-pixel grain in 0..1, taken from the low byte of Hash; a low byte of 128 gives 128/255, about
// 0.50.
float Grain(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 255) / 255.0f;
}

// Solid: a wall of cut stone bricks, laid so that neighbouring tiles continue
// the bond.
Canvas SolidTile() {
    Canvas c(kTile, kTile);
    Paint(c, 0, 0, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        // Bricks are 16 rows high, and the lower course is shifted 8 columns, so its joints fall
        // at x = 7 and 23 while the upper course's fall at x = 15 and 31. Because 32 is a multiple
        // of 16, column 31 runs straight on into column 0 of the next tile.
        const int row = y / 16, ly = y % 16;
        const int shift = row == 0 ? 0 : 8;
        const int lx = (x + shift) % 16;
        // Mortar is tested before any shading, so the joints stay flat stone0.
        if (ly == 15 || lx == 15) {
            out = pal::stone0;  // mortar
            return true;
        }
        float v = 0.5f + (Grain(x, y, 1) - 0.5f) * 0.22f;
        v += 0.1f * (Noise(static_cast<float>(x) * 0.3f, static_cast<float>(y) * 0.3f, 11) - 0.5f);
        if (ly == 0 || lx == 0)
            v = 0.88f;  // lit edges
        // This test comes after the lit-edge test, so a pixel on both a lit and a shaded edge (lx
        // 0, ly 14) ends up shaded.
        if (ly == 14 || lx == 14)
            v = 0.2f;  // shaded edges
        out = RampAt(kStoneRamp, v, x, y);
        return true;
    });
    // Chips and cracks.
    Pattern(c, 4, 4, {"#..", ".#.", ".##"}, {{'#', pal::stone1}});
    Pattern(c, 20, 22, {"##.", "..#"}, {{'#', pal::stone1}});
    c.Set(25, 5, pal::stone4);
    c.Set(11, 24, pal::stone4);
    return c;
}

// Deadly 2: a row of steel spikes with bloodied points.
Canvas SpikeTile() {
    Canvas c(kTile, kTile);
    Canvas spikes(kTile, kTile);
    // Three broad blades, so they read as spikes even in a glance.
    for (int i = 0; i < 3; ++i) {
        // Each blade spans a third of the tile; for i = 0 that is left 0.5, right about 10.17, mid
        // about 5.33. The middle blade's tip sits at row 3 and the outer tips at row 7, so the
        // centre blade stands taller.
        const float left = static_cast<float>(i) * 32.0f / 3.0f + 0.5f;
        const float right = left + 32.0f / 3.0f - 1.0f, mid = (left + right) * 0.5f;
        const float tip = i == 1 ? 3.0f : 7.0f, base = 27.0f;
        std::vector<Pt> spike{{left, base}, {right, base}, {mid, tip}};
        // The blades go onto their own canvas so that the outline wraps all three and nothing
        // painted later.
        Paint(spikes, 0, 0, kTile - 1, 27, [&](int x, int y, Rgb& out) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            if (!InPolygon(spike, px, py))
                return false;
            // along is 0 at the tip and 1 at the base; the top fifth is the bloodied point, darker
            // on the left half than on the right.
            float along = (py - tip) / (base - tip);
            if (along < 0.2f) {
                out = px < mid ? pal::fire0 : pal::ember1;
                return true;
            }
            // The left half of a blade fades from bright, the right half stays dim, and the one
            // column just left of mid is a full-bright ridge.
            float v = px < mid ? 0.95f - 0.4f * along : 0.4f - 0.25f * along;
            if (px >= mid - 1.0f && px < mid)
                v = 1.0f;
            out = RampAt(kStoneRamp, v, x, y);
            return true;
        });
    }
    Outline(spikes, pal::ink);
    Blit(c, spikes, 0, 0);
    // The base plate with rivets.
    Paint(c, 0, 26, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        // The plate is painted after the blit and covers the blades' feet: a dark seam on row 26,
        // a highlight on row 27, then darkening by 0.05 for each row from 0.35.
        float v = y == 26 ? 0.1f : (y == 27 ? 0.7f : 0.35f - 0.05f * static_cast<float>(y - 28));
        out = RampAt(kStoneRamp, v, x, y);
        return true;
    });
    // Rivets sit at x = 3, 11, 19 and 27, each a light pixel with a dark one below and to its
    // right.
    for (int x = 3; x < kTile; x += 8) {
        c.Set(x, 29, pal::stone4);
        c.Set(x + 1, 30, pal::stone0);
    }
    return c;
}

// Deadly 3: open fire on a bed of embers.
Canvas FireTile() {
    Canvas c(kTile, kTile);
    struct Tongue {
        float x, h, w, phase;
    };
    // Each tongue is a centre x, a height, a half-width and a sway phase; the middle one is
    // tallest at 29 rows.
    const Tongue tongues[] = {{7, 22, 6.5f, 0.0f}, {17, 29, 8.0f, 1.7f}, {26, 19, 6.0f, 3.1f}};
    Paint(c, 0, 0, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        float heat = 0.0f;
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        for (const Tongue& t : tongues) {
            // The base line is py = 30; values down to -0.1 are kept, so the fire reaches slightly
            // below it.
            float up = (30.0f - py) / t.h;  // 0 at the base, 1 at the tip
            if (up < -0.1f || up > 1.0f)
                continue;
            // Sway is multiplied by up, so a tongue is still at its base and swings most near its
            // tip.
            float sway = std::sin(py * 0.45f + t.phase) * 1.6f * std::max(0.0f, up);
            // Width narrows toward the tip by the 0.8 power and is also pinched at the base: 70%
            // at up = 0, full width from up = 0.1.
            float half =
                t.w * std::pow(std::max(0.0f, 1.0f - up), 0.8f) * std::min(1.0f, 0.7f + up * 3.0f);
            // d is the distance from the tongue's axis over its half-width; the floor on half
            // avoids dividing by zero at the tip.
            float d = std::fabs(px - t.x - sway) / std::max(half, 0.01f);
            if (d > 1.0f)
                continue;
            // Heat is highest on the axis near the base; there it reaches 0.8 + 0.45 = 1.25, so
            // the ramp input can pass 1. Where tongues overlap, the hotter one wins.
            heat = std::max(heat, (1.0f - d) * 0.8f + (1.0f - up) * 0.45f);
        }
        if (heat <= 0.05f)
            return false;
        out = RampAt(kFireRamp, 0.15f + heat * 0.75f, x, y);
        return true;
    });
    // The outline is drawn before the ember bed, so it follows the flames, and rows 28 to 31 then
    // paint over its lower part.
    Outline(c, pal::ember0);
    // Embers and coals.
    Paint(c, 0, 28, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        float g = Grain(x, y, 3);
        out = g > 0.82f ? pal::fire2 : (g > 0.5f ? pal::ember1 : pal::ember0);
        return true;
    });
    Pattern(c, 4, 2, {"y", ".", "o"}, {{'y', pal::fire2}, {'o', pal::fire1}});
    Pattern(c, 28, 6, {"o", ".", "y"}, {{'y', pal::fire2}, {'o', pal::fire1}});
    return c;
}

// Deadly 4: a thorn bush, a tangle of vines with long thorns all round.
Canvas ThornTile() {
    Canvas c(kTile, kTile);
    Canvas bush(kTile, kTile);
    const float cx = 16.0f, cy = 18.0f;
    // Thorns first, radiating from the middle; the bush then covers their roots.
    for (int i = 0; i < 11; ++i) {
        // The 11 thorns are spaced 2π/11 apart, starting 0.3 radians round.
        const float a = static_cast<float>(i) / 11.0f * 2.0f * kPi + 0.3f;
        const Pt dir{std::cos(a), std::sin(a)};
        const Pt across{-dir.y, dir.x};
        // Thorns start 7 pixels out, inside the vine ellipse (radii 9 and 8.5), so the tangle
        // covers their roots; even-numbered ones reach 15.5 and odd ones 14.
        const float r0 = 7.0f, r1 = (i % 2 == 0) ? 15.5f : 14.0f;
        const Pt base{cx + dir.x * r0, cy + dir.y * r0};
        // The tip's y is capped at 31 so thorns pointing down stay inside the tile.
        const Pt tip{cx + dir.x * r1, std::min(31.0f, cy + dir.y * r1)};
        // Each thorn is two triangles on either side of its axis, bone on one side and stone3 on
        // the other, so it reads as lit and shaded.
        FillPolygon(bush, {{base.x - across.x * 2.2f, base.y - across.y * 2.2f}, base, tip},
                    pal::bone);
        FillPolygon(bush, {base, {base.x + across.x * 2.2f, base.y + across.y * 2.2f}, tip},
                    pal::stone3);
        // A red pixel 1.2 pixels back from the tip along the thorn.
        bush.Set(static_cast<int>(tip.x - dir.x * 1.2f), static_cast<int>(tip.y - dir.y * 1.2f),
                 pal::ember1);
    }
    // The tangle: interlaced vines, lit from the upper left.
    Paint(bush, 0, 0, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        const float dx = (static_cast<float>(x) + 0.5f - cx) / 9.0f;
        const float dy = (static_cast<float>(y) + 0.5f - cy) / 8.5f;
        if (dx * dx + dy * dy > 1.0f)
            return false;
        // Two sines along the two diagonals multiply into a criss-cross; wherever the product
        // drops below -0.55 it becomes a black gap.
        const float weave =
            std::sin(static_cast<float>(x + y) * 0.9f) * std::sin(static_cast<float>(x - y) * 0.7f);
        float v = 0.55f - 0.35f * dx - 0.35f * dy + 0.35f * weave;
        if (weave < -0.55f)
            v = 0.0f;  // gaps between the vines
        out = RampAt(kVineRamp, v, x, y);
        return true;
    });
    Outline(bush, pal::ink);
    Blit(c, bush, 0, 0);
    return c;
}

// Deadly 5: bubbling acid with a sunken skull.
Canvas AcidTile() {
    Canvas c(kTile, kTile);
    Paint(c, 0, 0, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        float fx = static_cast<float>(x);
        // The surface waves 1.5 pixels either side of row 11, making two full waves across the
        // tile.
        float surface = 11.0f + 1.5f * std::sin(fx / kTile * 4.0f * kPi);
        float py = static_cast<float>(y) + 0.5f;
        if (py < surface)
            return false;
        // depth runs from 0 at the surface to 1 at the bottom edge, and the shade falls from 0.75
        // to 0.05.
        float depth = (py - surface) / (32.0f - surface);
        float v = 0.75f - 0.7f * depth;
        // The first 1.5 pixels below the surface are a full-bright film and the next pixel is 0.8,
        // which forms a meniscus.
        if (py - surface < 1.5f)
            v = 1.0f;
        if (py - surface >= 1.5f && py - surface < 2.5f)
            v = 0.8f;
        out = RampAt(kAcidRamp, v, x, y);
        return true;
    });
    // A skull half sunk in the pool.
    Pattern(c, 11, 16, {".bbbbb.", "bbbbbbb", "b##b##b", "bbbbbbb", ".bb#bb.", ".b.b.b."},
            {{'b', pal::bone}, {'#', pal::ink}});
    // Bubbles, some still under the surface.
    Canvas bubbles(kTile, kTile);
    // These bubbles all lie above the surface; they sit on their own canvas so that only they get
    // the acid0 ring. The patterns drawn after them have no outline and read as bubbles still
    // under the surface.
    FillEllipse(bubbles, 24.5f, 6.5f, 2.5f, 2.5f, pal::acid2);
    FillEllipse(bubbles, 5.5f, 4.0f, 1.6f, 1.6f, pal::acid2);
    FillEllipse(bubbles, 28.0f, 1.8f, 1.2f, 1.2f, pal::acid2);
    bubbles.Set(23, 5, pal::acid3);
    bubbles.Set(5, 3, pal::acid3);
    Outline(bubbles, pal::acid0);
    Blit(c, bubbles, 0, 0);
    Pattern(c, 24, 22, {".a.", "a.a", ".a."}, {{'a', pal::acid3}});
    Pattern(c, 4, 26, {".a.", "a.a", ".a."}, {{'a', pal::acid3}});
    return c;
}

// The goal: a golden star in a ring of light, the brightest thing on a map.
Canvas GoalTile() {
    Canvas c(kTile, kTile);
    const float cx = 16.0f, cy = 16.5f;
    // A halo made by dithering between light and nothing.
    Paint(c, 0, 0, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        float d = std::sqrt(dx * dx + dy * dy);
        if (d > 15.5f)
            return false;
        // glow falls from 1 at the centre to 0 at radius 15.5. Scaled by 1.6, it passes the Bayer
        // threshold at more pixels toward the centre; at d = 10 it is 0.57.
        float glow = 1.0f - d / 15.5f;
        if (glow * 1.6f < Bayer(x, y))
            return false;
        out = d > 13.0f ? pal::fire1 : (d > 10.5f ? pal::fire2 : pal::fire3);
        return true;
    });
    std::vector<Pt> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between radius 12.5 and 5.5, 36 degrees apart, starting at -π/2 so
        // the first tip points straight up.
        float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        float r = (i % 2 == 0) ? 12.5f : 5.5f;
        star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    Canvas s(kTile, kTile);
    Paint(s, 0, 0, kTile - 1, kTile - 1, [&](int x, int y, Rgb& out) {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        if (!InPolygon(star, px, py))
            return false;
        // Brighter toward the upper left, by 0.03 for each pixel to the right and 0.04 for each
        // pixel down.
        float v = 0.75f - 0.03f * (px - cx) - 0.04f * (py - cy);
        out = RampAt(kGoldRamp, v, x, y);
        return true;
    });
    // The star sits on its own canvas so the outline follows the star and not the halo.
    Outline(s, pal::earth1);
    Blit(c, s, 0, 0);
    Pattern(c, 14, 12, {"ww", "w."}, {{'w', pal::white}});
    Pattern(c, 1, 1, {".w.", "wWw", ".w."}, {{'w', pal::fire2}, {'W', pal::white}});
    Pattern(c, 27, 25, {".w.", "wWw", ".w."}, {{'w', pal::fire2}, {'W', pal::white}});
    return c;
}

}  // namespace

// The sheet has seven slots, but tiles are blitted only into slots 1 to 6, matching the Deadly
// numbers in the tiles' comments; slot 0 gets no blit.
Canvas DrawTiles() {
    Canvas sheet(7 * kTile, kTile);
    const Canvas tiles[] = {SolidTile(), SpikeTile(), FireTile(),
                            ThornTile(), AcidTile(),  GoalTile()};
    for (int k = 1; k <= 6; ++k)
        Blit(sheet, tiles[k - 1], k * kTile, 0);
    return sheet;
}

// ---- The slime -------------------------------------------------------------

namespace {

// Shape and face for one slime picture in a 64 by 64 cell; DrawSlime overrides the defaults for
// each frame.
struct SlimeLook {
    float cx = 32.0f, height = 34.0f, rx = 25.0f;
    float lean = 0.0f;    // the top leans this far to the right
    float wobble = 0.0f;  // trembling of the outline
    float pinch = 0.0f;   // a narrower foot, for the leap
    float look = 0.0f;    // pupils to the right
    enum class Face { Happy, Scared, Leap, Asleep } face = Face::Happy;
};

constexpr float kSlimeBottom = 62.0f;  // the outline below sits on row 63

void SlimeBody(Canvas& c, const SlimeLook& k) {
    Paint(c, 0, 0, 63, 63, [&](int x, int y, Rgb& out) {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // t is 0 at the base and 1 at the top row, which is kSlimeBottom + 1 - height; rows
        // outside that range are not painted.
        const float t = (kSlimeBottom + 1.0f - py) / k.height;  // 0 bottom, 1 top
        if (t < 0.0f || t > 1.0f)
            return false;
        // The half-width follows a quarter ellipse in t: rx at the base, 0 at the top.
        float half = k.rx * std::sqrt(std::max(0.0f, 1.0f - t * t));
        // At t = 0 the foot is 0.9 of full width, rising to about 0.996 at t = 0.12.
        if (t < 0.12f)
            half *= 0.9f + t * 0.8f;  // a rounded foot
        // pinch narrows only below t = 0.3; with the leap's 0.5 the width at t = 0 is multiplied
        // by 0.7.
        half *= 1.0f - k.pinch * std::max(0.0f, 0.3f - t) * 2.0f;
        half *= 1.0f + k.wobble * std::sin(py * 1.3f);
        // The lean grows with t squared, so the base stays at cx and the top shifts by the full
        // lean.
        const float centre = k.cx + k.lean * t * t;
        const float dx = (px - centre) / std::max(half, 0.01f);
        if (std::fabs(dx) > 1.0f)
            return false;
        // A rough surface normal, with nx across and nz toward the viewer; light comes from the
        // left, the top and the front.
        const float nx = dx * std::sqrt(std::max(0.0f, 1.0f - t * t));
        const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - t * t * 0.8f));
        float light = -0.5f * nx + 0.55f * t + 0.5f * nz;
        if (t < 0.08f)
            light -= 0.35f;  // shadow where it meets the ground
        out = RampAt(kSlimeRamp, 0.22f + 0.6f * light, x, y);
        return true;
    });
}

Canvas DrawSlimeLook(const SlimeLook& k) {
    Canvas c(64, 64);
    SlimeBody(c, k);
    const float top = kSlimeBottom + 1.0f - k.height;
    // The face moves with almost half the lean and 3 pixels for each unit of look.
    const float faceX = k.cx + k.lean * 0.45f + k.look * 3.0f;
    const float eyeY = top + k.height * 0.42f;
    // A glossy highlight and a bubble inside.
    const float hx = k.cx + k.lean * 0.7f - k.rx * 0.45f, hy = top + k.height * 0.2f;
    FillEllipse(c, hx, hy, 3.5f, 2.2f, pal::slime5);
    FillEllipse(c, hx + 5.0f, hy - 1.5f, 1.2f, 1.0f, pal::slime5);
    FillEllipse(c, k.cx - k.rx * 0.5f, kSlimeBottom - k.height * 0.25f, 1.8f, 1.8f, pal::slime4);
    // Integer anchors for the Pattern features; the ellipses use the float positions.
    const int ex = static_cast<int>(faceX), ey = static_cast<int>(eyeY);
    switch (k.face) {
        case SlimeLook::Face::Happy:
            for (int s = -1; s <= 1; s += 2) {
                FillEllipse(c, faceX + s * 6.5f, eyeY, 3.6f, 4.6f, pal::white);
                FillEllipse(c, faceX + s * 6.5f + k.look * 1.2f, eyeY + 0.8f, 2.2f, 3.0f, pal::ink);
                c.Set(ex + s * 6 + static_cast<int>(k.look) - 1, ey - 1, pal::white);
            }
            Pattern(c, ex - 3, ey + 6, {"#.....#", ".#...#.", "..###.."}, {{'#', pal::ink}});
            break;
        case SlimeLook::Face::Scared:
            for (int s = -1; s <= 1; s += 2) {
                FillEllipse(c, faceX + s * 7.0f, eyeY, 4.2f, 5.2f, pal::white);
                FillEllipse(c, faceX + s * 7.0f, eyeY - 1.0f, 1.2f, 1.6f, pal::ink);
            }
            Pattern(c, ex - 4, ey + 7, {".#.#.#.#.", "#.#.#.#.#"}, {{'#', pal::ink}});
            break;
        case SlimeLook::Face::Leap:
            Pattern(c, ex - 10, ey - 1, {"..##..", ".#..#.", "#....#"}, {{'#', pal::ink}});
            Pattern(c, ex + 4, ey - 1, {"..##..", ".#..#.", "#....#"}, {{'#', pal::ink}});
            Pattern(c, ex - 3, ey + 4, {"#######", "#rrrrr#", ".#rrr#.", "..###.."},
                    {{'#', pal::ink}, {'r', pal::coral1}});
            break;
        case SlimeLook::Face::Asleep:
            Pattern(c, ex - 10, ey + 1, {"#....#", ".####."}, {{'#', pal::ink}});
            Pattern(c, ex + 4, ey + 1, {"#....#", ".####."}, {{'#', pal::ink}});
            Pattern(c, ex - 1, ey + 6, {"###"}, {{'#', pal::ink}});
            break;
    }
    // The outline comes last, after the body, highlights and face.
    Outline(c, pal::ink);
    return c;
}

}  // namespace

// Frames 0 to 2 each have their own shape; frame 3 and any other value, negative ones included,
// give the resting slime. The extras below are drawn after DrawSlimeLook, outside its outline
// pass.
Canvas DrawSlime(int frame) {
    SlimeLook k;
    switch (frame) {
        case 0:  // crawling to the right
            k.rx = 27.0f;
            k.height = 30.0f;
            k.cx = 30.0f;
            k.lean = 7.0f;
            k.look = 1.0f;
            break;
        case 1:  // trembling under the falling ceiling
            k.rx = 23.0f;
            k.height = 38.0f;
            k.wobble = 0.05f;
            k.face = SlimeLook::Face::Scared;
            break;
        case 2:  // springing up
            k.rx = 19.0f;
            k.height = 50.0f;
            k.pinch = 0.5f;
            k.face = SlimeLook::Face::Leap;
            break;
        default:  // resting
            k.rx = 28.0f;
            k.height = 24.0f;
            k.face = SlimeLook::Face::Asleep;
            break;
    }
    Canvas c = DrawSlimeLook(k);
    // The trail lies at the bottom left, behind a slime that crawls to the right.
    if (frame == 0) {
        // A glistening trail left behind.
        FillEllipse(c, 5.5f, 62.0f, 3.0f, 1.2f, pal::slime2);
        c.Set(4, 61, pal::slime4);
    }
    if (frame == 1) {
        // Tremble marks on both sides and a teal drop by the head.
        Pattern(c, 2, 24, {"#.", ".#", "#.", ".#"}, {{'#', pal::slime4}});
        Pattern(c, 60, 24, {".#", "#.", ".#", "#."}, {{'#', pal::slime4}});
        Pattern(c, 52, 22, {".w.", "www", "wWw", ".w."}, {{'w', pal::teal3}, {'W', pal::white}});
    }
    // Only frame 3 gets the sleeping marks; other values that fall to the resting shape do not.
    if (frame == 3) {
        Pattern(c, 48, 20, {"####", "..#.", ".#..", "####"}, {{'#', pal::slime5}});
        Pattern(c, 55, 12, {"###", ".#.", "###"}, {{'#', pal::slime4}});
    }
    return c;
}

// Frames 0 to 3 are laid left to right, each 64 pixels wide.
Canvas DrawSlimeSheet() {
    Canvas sheet(256, 64);
    for (int i = 0; i < 4; ++i)
        Blit(sheet, DrawSlime(i), i * 64, 0);
    return sheet;
}

}  // namespace pictures
