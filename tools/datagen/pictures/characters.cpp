// The two heroes ("jems": round cave folk with a crystal on the head), and
// the sheet that holds their poses and the scenery blocks.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace pictures {

namespace {

// Each picture is one kCell × kCell square; DrawCharacterSheet lays them out on a grid of 8
// columns by 7 rows of these cells.
constexpr int kCell = 48;
// The stage draws a picture at 0.8 scale centred on the hit box, whose
// bottom is one pixel above the ground: feet end just below the centre row.
constexpr float kGround = 26.0f;

enum class Eyes { Open, Blink, Up, Wide, Squint, Cross, Sad };
enum class Mouth { Smile, Small, O, Flat, Wavy };
enum class Arms { Down, Out, Up, Swing };

// One pose, as DrawJem reads it. The defaults give the idle hero: centred, facing front, smiling,
// standing on both feet, with the gem and no extras.
struct Look {
    float x = 24.0f;    // body centre x
    float lift = 0.0f;  // whole body raised above its feet
    float rx = 11.0f, ry = 9.0f;
    int facing = 0;         // -1 left, 0 front, 1 right
    float footBack = 0.0f;  // lift of the left and right foot
    float footFront = 0.0f;
    float footSpread = 5.0f;
    Arms arms = Arms::Down;
    float armSwing = 0.0f;  // -1..1
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    bool gem = true;
    float gemDx = 0.0f, gemDy = 0.0f;
    bool sweat = false;
    bool stars = false;
    bool alarm = false;  // a "!" over the head
    bool tear = false;
};

// Player 1 is teal and any other value is coral. The callers index ramps up to [4], so each ramp
// needs at least five steps.
const Ramp& BodyRamp(int player) { return player == 1 ? kTealRamp : kCoralRamp; }

// The crystal on the head, a small faceted diamond.
void DrawGem(Canvas& c, float cx, float cy, int player) {
    // Four triangles meet at (cx, cy). The top point is 5 pixels up and the bottom point 4 down.
    // The upper-left facet is lightest and the lower-right darkest, matching the upper-left light
    // of ShadeEllipse.
    const Ramp& r = BodyRamp(player);
    const Rgb light = r[4], mid = r[3], dark = r[2];
    FillPolygon(c, {{cx - 4, cy}, {cx, cy - 5}, {cx, cy}}, light);
    FillPolygon(c, {{cx, cy - 5}, {cx + 4, cy}, {cx, cy}}, mid);
    FillPolygon(c, {{cx - 4, cy}, {cx, cy}, {cx, cy + 4}}, mid);
    FillPolygon(c, {{cx, cy}, {cx + 4, cy}, {cx, cy + 4}}, dark);
    c.Set(static_cast<int>(cx) - 2, static_cast<int>(cy) - 2, pal::white);
}

// Closed or special eyes draw their ink shape and return early. Only the open kinds (Open, Up,
// Wide) fall through to the white eyeball and pupil below.
void DrawEye(Canvas& c, float ex, float ey, float erx, float ery, const Look& k) {
    const int ix = static_cast<int>(std::floor(ex)), iy = static_cast<int>(std::floor(ey));
    switch (k.eyes) {
        case Eyes::Blink:
        case Eyes::Squint:
            Line(c, ex - erx + 0.5f, ey + 0.5f, ex + erx - 0.5f, ey + 0.5f, pal::ink);
            if (k.eyes == Eyes::Squint) {
                c.Set(ix - 1, iy - 1, pal::ink);
                c.Set(ix + 1, iy - 1, pal::ink);
            }
            return;
        case Eyes::Cross:
            Pattern(c, ix - 1, iy - 1, {"#.#", ".#.", "#.#"}, {{'#', pal::ink}});
            return;
        // The sad eye tells left from right by comparing ex with the face centre (k.x + facing ×
        // 3). The left eye gets the pattern whose lower pair sits on its left, and the right eye
        // the mirror, so both droop outward.
        case Eyes::Sad:
            // Closed eyes that droop toward the outside.
            if (ex < k.x + static_cast<float>(k.facing) * 3.0f)
                Pattern(c, ix - 2, iy, {"..##", "##.."}, {{'#', pal::ink}});
            else
                Pattern(c, ix - 1, iy, {"##..", "..##"}, {{'#', pal::ink}});
            return;
        default:
            break;
    }
    FillEllipse(c, ex, ey, erx, ery, pal::white);
    // The pupil shifts 0.9 pixels toward the facing side and sits 0.6 below centre. Up raises it
    // to 45% of the eye's half-height above centre.
    float px = ex + static_cast<float>(k.facing) * 0.9f;
    float py = ey + 0.6f;
    float prx = 1.4f, pry = 2.0f;
    if (k.eyes == Eyes::Up)
        py = ey - ery * 0.45f;
    if (k.eyes == Eyes::Wide) {
        prx = 1.0f;
        pry = 1.3f;
    }
    // The pupil height is capped at the eye's half-height so squashed eyes keep their pupil
    // inside. For example, crushed frame 0 has ery 3.5 and pry 1.3, so the cap does not bite.
    FillEllipse(c, px, py, prx, std::min(pry, ery), pal::ink);
    if (k.eyes != Eyes::Wide)
        c.Set(static_cast<int>(px), static_cast<int>(py - 1), pal::white);
}

// Each pattern is offset by half its width so mx is its centre column: the 5-wide ones start at x
// − 2 and the 3-wide ones at x − 1. The O mouth is filled with the darkest body colour.
void DrawMouth(Canvas& c, float mx, float my, const Look& k, int player) {
    const int x = static_cast<int>(std::floor(mx)), y = static_cast<int>(std::floor(my));
    switch (k.mouth) {
        case Mouth::Smile:
            Pattern(c, x - 2, y, {"#...#", ".###."}, {{'#', pal::ink}});
            break;
        case Mouth::Small:
            Pattern(c, x - 1, y, {"#.#", ".#."}, {{'#', pal::ink}});
            break;
        case Mouth::O:
            Pattern(c, x - 1, y, {".#.", "#r#", ".#."},
                    {{'#', pal::ink}, {'r', BodyRamp(player)[0]}});
            break;
        case Mouth::Flat:
            Pattern(c, x - 1, y, {"###"}, {{'#', pal::ink}});
            break;
        case Mouth::Wavy:
            Pattern(c, x - 2, y, {".#.#.", "#.#.#"}, {{'#', pal::ink}});
            break;
    }
}

// A 5 × 5 diamond centred on (x, y).
void DrawStar(Canvas& c, int x, int y) {
    Pattern(c, x - 2, y - 2, {"..y..", ".yWy.", "yWWWy", ".yWy.", "..y.."},
            {{'y', pal::fire2}, {'W', pal::fire3}});
}

// Layers are drawn back to front: feet, arms, body, belly highlight, face, gem, extras, then the
// outline. With the defaults, bottom = 26 − 2 = 24, cy = 24 − 9 + 0.5 = 15.5 and top = 6.5.
Canvas DrawJem(const Look& k, int player) {
    Canvas c(kCell, kCell);
    const Ramp& ramp = BodyRamp(player);
    const float bottom = kGround - 2.0f - k.lift;  // lowest row of the body
    const float cy = bottom - k.ry + 0.5f;         // body centre
    const float top = cy - k.ry;

    // Feet first, so the body overlaps them.
    const Ramp footRamp{ramp[0], ramp[1], ramp[2]};
    // With fy = 23.8 and a vertical radius of 2.3, a planted foot reaches about row 26, i.e.
    // kGround. footBack lifts the left foot (x − spread) and footFront lifts the right one.
    const float fy = kGround - 2.2f;
    ShadeEllipse(c, k.x - k.footSpread, fy - k.footBack, 3.6f, 2.3f, footRamp);
    ShadeEllipse(c, k.x + k.footSpread, fy - k.footFront, 3.6f, 2.3f, footRamp);

    // Arms.
    const float side = k.rx + 0.5f;
    // s = −1 is the left arm and s = +1 the right. Each starts at the body's edge (rx + 0.5). Arms
    // are drawn before the body, so the body covers their inner halves.
    for (int s = -1; s <= 1; s += 2) {
        float ax = k.x + static_cast<float>(s) * side, ay = cy + 2.0f;
        float arx = 2.3f, ary = 3.0f;
        switch (k.arms) {
            case Arms::Down:
                break;
            case Arms::Out:
                ax += static_cast<float>(s) * 1.5f;
                ay = cy - 0.5f;
                arx = 3.0f;
                ary = 2.2f;
                break;
            case Arms::Up:
                ax += static_cast<float>(s) * 1.0f;
                // armSwing raises both raised arms together; 1 lifts them one more pixel.
                ay = top + 3.5f - k.armSwing;
                arx = 2.1f;
                ary = 3.4f;
                break;
            case Arms::Swing:
                ax += static_cast<float>(s) * 0.5f;
                // The two arms move in opposite directions. With armSwing 1 the left arm rises 1.5
                // pixels and the right drops 1.5.
                ay = cy + 1.5f + static_cast<float>(s) * k.armSwing * 1.5f;
                break;
        }
        ShadeEllipse(c, ax, ay, arx, ary, ramp, -0.1f);
    }

    ShadeEllipse(c, k.x, cy, k.rx, k.ry, ramp, -0.17f);
    // A soft belly highlight keeps the round shape readable at 0.8 scale.
    if (k.ry >= 6.0f)
        Paint(c, 0, 0, kCell - 1, kCell - 1, [&](int x, int y, Rgb& out) {
            // The highlight is a small ellipse in the body's upper left, centred at (x − 0.45 rx,
            // cy − 0.5 ry) with radii 0.28 rx by 0.22 ry. Only pixels whose Bayer threshold is
            // below 0.6 are set. It is skipped for flattened bodies with ry below 6.
            float dx = (static_cast<float>(x) + 0.5f - (k.x - k.rx * 0.45f)) / (k.rx * 0.28f);
            float dy = (static_cast<float>(y) + 0.5f - (cy - k.ry * 0.5f)) / (k.ry * 0.22f);
            out = ramp[4];
            return dx * dx + dy * dy <= 1.0f && Bayer(x, y) < 0.6f;
        });

    // Face: eyes sit above the middle, turned the way the body faces.
    const float faceX = k.x + static_cast<float>(k.facing) * 3.0f;
    // With the default body (rx 11, ry 9): ery = min(3.7, 4.5) = 3.7, erx = min(2.9, 3.3) = 2.9
    // and ey = 15.5 − 1.5 = 14.
    const float ery = std::min(3.7f, k.ry * 0.5f), erx = std::min(2.9f, k.rx * 0.3f);
    const float ey = cy - std::min(1.5f, k.ry * 0.25f);
    const float gap = 4.6f;
    // Facing right narrows the left eye to 80%, and facing left narrows the right eye.
    DrawEye(c, faceX - gap, ey, erx * (k.facing > 0 ? 0.8f : 1.0f), ery, k);
    DrawEye(c, faceX + gap, ey, erx * (k.facing < 0 ? 0.8f : 1.0f), ery, k);
    // Crushed frames 2 and 3 (ry 3 and 2.5) fall below 4 and get no mouth. Frame 1, with ry 4.5,
    // keeps its mouth.
    if (k.ry >= 4.0f)
        DrawMouth(c, faceX, ey + ery + 0.5f, k, player);
    // Cheeks.
    if (k.ry >= 6.0f) {
        c.Set(static_cast<int>(faceX - gap - 2), static_cast<int>(ey + ery + 1), ramp[3]);
        c.Set(static_cast<int>(faceX + gap + 2), static_cast<int>(ey + ery + 1), ramp[3]);
    }

    // The gem sits one row above the body top, nudged one pixel toward the facing side. gemDx and
    // gemDy carry it off the head, as in crushed frame 1 (+7, −7).
    if (k.gem)
        DrawGem(c, k.x + static_cast<float>(k.facing) * 1.0f + k.gemDx, top - 1.0f + k.gemDy,
                player);
    if (k.sweat)
        Pattern(c, static_cast<int>(k.x + k.rx) - 1, static_cast<int>(top) + 1,
                {".w.", "www", "wtw", ".w."}, {{'w', pal::teal4}, {'t', pal::white}});
    if (k.tear)
        Pattern(c, static_cast<int>(faceX - gap) - 1, static_cast<int>(ey) + 2,
                {".i.", "iwi", "iwi", ".i."}, {{'i', pal::teal0}, {'w', pal::white}});
    // A 4-row bar, a gap and a dot form the "!" just right of the body, 5 rows above its top.
    if (k.alarm)
        Pattern(c, static_cast<int>(k.x + k.rx) + 1, static_cast<int>(top) - 5,
                {"rr", "rr", "rr", "rr", "..", "rr"}, {{'r', pal::fire2}});

    // Outline rings the union of everything drawn so far. The stars come after it and stay
    // unoutlined.
    Outline(c, pal::ink);
    if (k.stars) {
        DrawStar(c, static_cast<int>(k.x) - 9, static_cast<int>(top) - 5);
        DrawStar(c, static_cast<int>(k.x) + 1, static_cast<int>(top) - 8);
        DrawStar(c, static_cast<int>(k.x) + 10, static_cast<int>(top) - 4);
    }
    return c;
}

// Frame 1 squashes the body wider and lower, frame 2 raises it half a pixel and frame 3 blinks.
// Frame 0 and any other value use the defaults.
Look IdleLook(int frame) {
    Look k;
    if (frame == 1) {
        k.ry = 8.5f;
        k.rx = 11.5f;
    }
    if (frame == 2)
        k.lift = 0.5f;
    if (frame == 3)
        k.eyes = Eyes::Blink;
    return k;
}

Look WalkLook(int frame, int facing) {
    Look k;
    k.facing = facing;
    // The body shifts half a pixel toward where it walks.
    k.x = 24.0f + static_cast<float>(facing) * 0.5f;
    k.mouth = Mouth::Small;
    k.arms = Arms::Swing;
    // A four-step cycle: stride, pass, other stride, pass. The foot on the
    // side the body faces leads the first stride.
    const bool leadRight = facing > 0;
    switch (frame) {
        case 0:
        case 2: {
            k.footSpread = 7.0f;
            // For facing right, frame 0 lifts the right foot (footFront) and frame 2 the left. For
            // facing left, frame 0 lifts the left foot and frame 2 the right. The arms swing the
            // opposite way on the two strides.
            const bool liftRight = (frame == 0) == leadRight;
            (liftRight ? k.footFront : k.footBack) = 2.0f;
            k.armSwing = frame == 0 ? 1.0f : -1.0f;
            break;
        }
        // The passing frames (1, 3 and any other value) bring the feet together and raise the body
        // one pixel.
        default:
            k.footSpread = 3.5f;
            k.lift = 1.0f;
            break;
    }
    return k;
}

// The airborne body is round (10 × 10), raised 2 pixels with both feet tucked 2.5 up. Frames 1 and
// 3 raise the arms one more pixel, frames 0–1 show an O mouth and frames 2–3 a smile, and frame 1
// bounces the gem up one pixel.
Look AirLook(int frame) {
    Look k;
    k.rx = 10.0f;
    k.ry = 10.0f;
    k.lift = 2.0f;
    k.footBack = 2.5f;
    k.footFront = 2.5f;
    k.footSpread = 6.0f;
    k.arms = Arms::Up;
    k.armSwing = (frame == 1 || frame == 3) ? 1.0f : 0.0f;
    k.eyes = Eyes::Open;
    k.mouth = frame < 2 ? Mouth::O : Mouth::Smile;
    k.gemDy = (frame == 1) ? -1.0f : 0.0f;
    return k;
}

// The body flattens frame by frame: rx grows from 12.5 to 16.5 while ry shrinks from 7 to 2.5. The
// bottom stays at row 24, so the top drops: frame 0 top = 24 − 7 + 0.5 − 7 = 10.5, and frame 3 top
// = 19.5.
Look CrushedLook(int frame) {
    Look k;
    k.arms = Arms::Out;
    switch (frame) {
        case 0:
            k.rx = 12.5f;
            k.ry = 7.0f;
            k.eyes = Eyes::Wide;
            k.mouth = Mouth::O;
            k.gemDy = -3.0f;
            break;
        case 1:
            k.rx = 14.5f;
            k.ry = 4.5f;
            k.eyes = Eyes::Squint;
            k.mouth = Mouth::Flat;
            k.gemDx = 7.0f;
            k.gemDy = -7.0f;
            break;
        case 2:
            k.rx = 15.5f;
            k.ry = 3.0f;
            k.eyes = Eyes::Cross;
            k.gem = false;
            break;
        default:
            k.rx = 16.5f;
            k.ry = 2.5f;
            k.eyes = Eyes::Cross;
            k.gem = false;
            k.stars = true;
            break;
    }
    // The feet follow the widening body; for frame 3, 16.5 − 2 = 14.5.
    k.footSpread = k.rx - 2.0f;
    return k;
}

// Frame 0 looks up with an O mouth. Frame 1 jumps with raised arms, wide eyes and the "!". Frame 2
// spreads the arms and sweats, and frame 3 (or any other value) adds wide eyes.
Look StartledLook(int frame) {
    Look k;
    k.eyes = Eyes::Up;
    k.mouth = Mouth::O;
    switch (frame) {
        case 0:
            k.arms = Arms::Down;
            break;
        case 1:
            k.lift = 2.0f;
            k.ry = 9.5f;
            k.rx = 10.5f;
            k.arms = Arms::Up;
            k.alarm = true;
            k.eyes = Eyes::Wide;
            break;
        case 2:
            k.arms = Arms::Out;
            k.sweat = true;
            break;
        default:
            k.arms = Arms::Out;
            k.sweat = true;
            k.eyes = Eyes::Wide;
            break;
    }
    return k;
}

// Per-pixel speckle that does not depend on neighbours, so blocks tile.
float Grain(int x, int y, uint32_t seed) {
    // The low 8 bits of the hash, divided by 255, give a value from 0 to 1 inclusive.
    return static_cast<float>(Hash(x, y, seed) & 255) / 255.0f;
}

}  // namespace

Canvas DrawMourner(int player, int facing) {
    Look k;
    k.facing = facing;
    k.eyes = Eyes::Sad;
    k.mouth = Mouth::Wavy;
    k.tear = true;
    // A slightly shorter body, so cy = 24 − 8.5 + 0.5 = 16.
    k.ry = 8.5f;
    return DrawJem(k, player);
}

// Poses are 0 idle, 1 walking left, 2 walking right, 3 airborne and 4 crushed. Pose 5, and any
// other value, is startled.
Canvas DrawCharacter(int pose, int frame, int player) {
    switch (pose) {
        case 0:
            return DrawJem(IdleLook(frame), player);
        case 1:
            return DrawJem(WalkLook(frame, -1), player);
        case 2:
            return DrawJem(WalkLook(frame, 1), player);
        case 3:
            return DrawJem(AirLook(frame), player);
        case 4:
            return DrawJem(CrushedLook(frame), player);
        default:
            return DrawJem(StartledLook(frame), player);
    }
}

void DrawCeilingTeeth(Canvas& c, int x0, int x1, int bandTop, int bandBottom, int toothLen,
                      int toothWidth, uint32_t seed) {
    // Band and teeth are drawn on a separate key-filled layer, so Outline rings only them and not
    // what c already holds. Blit then copies just the layer's opaque pixels.
    Canvas layer(c.w, c.h);
    // The rock band: the ceiling's own brown, with darker cracks and strata
    // that deepen toward its underside.
    Paint(layer, x0, bandTop, x1, bandBottom, [&](int x, int y, Rgb& out) {
        const int fromBottom = bandBottom - y;
        // The upper part is the plain brown of the ceiling's body, so the
        // band joins it without a seam; cracks show only near the underside.
        if (fromBottom > 9) {
            out = (Grain(x, y, seed) > 0.93f) ? pal::earth1 : pal::earth2;
            return true;
        }
        // Below row 9 from the underside, the light falls from 0.36 (fromBottom 9) to 0.16
        // (fromBottom 1), give or take 0.08 of grain.
        float v = 0.36f - 0.025f * static_cast<float>(9 - fromBottom) +
                  (Grain(x, y, seed) - 0.5f) * 0.16f;
        // x / 4 makes the crack appear and break in runs of four columns, with about 60% of runs
        // cracked.
        if (fromBottom == 6 && Grain(x / 4, y, seed + 1) < 0.6f)
            v -= 0.15f;  // a crack line
        if (fromBottom == 0)
            v = 0.12f;
        out = RampAt(kEarthRamp, v, x, y);
        return true;
    });
    // Teeth, lit on their left faces.
    int i = 0;
    // Only whole teeth fit. For the ceiling block (0..47, width 12) the loop gives tx = 0, 12, 24,
    // 36, the last ending at column 47. Each length is 75–100% of toothLen, chosen by a hash of
    // the tooth index; for toothLen 17 that is 12.75 to 17.
    for (int tx = x0; tx <= x1 - toothWidth + 1; tx += toothWidth, ++i) {
        float len = static_cast<float>(toothLen) *
                    (0.75f + 0.25f * static_cast<float>(Hash(i, 7, seed) & 255) / 255.0f);
        // Teeth 16 or more wide alternate long and short, with every odd tooth cut to 70%.
        if (toothWidth >= 16 && (i % 2 == 1))
            len *= 0.7f;
        const float left = static_cast<float>(tx), right = static_cast<float>(tx + toothWidth);
        const float mid = (left + right) * 0.5f, base = static_cast<float>(bandBottom + 1);
        std::vector<Pt> tooth{{left, base}, {right, base}, {mid, base + len}};
        Paint(layer, tx, bandBottom + 1, tx + toothWidth, bandBottom + 1 + static_cast<int>(len),
              [&](int x, int y, Rgb& out) {
                  float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                  if (!InPolygon(tooth, px, py))
                      return false;
                  float along = (py - base) / len;
                  // The left half is lit from 0.62 at the base to 0.37 at the tip, and the right
                  // half from 0.3 to 0.18. A 2-pixel strip just left of the ridge gets +0.15.
                  float v = px < mid ? 0.62f - 0.25f * along : 0.3f - 0.12f * along;
                  if (px < mid && px > mid - 2.0f)
                      v += 0.15f;
                  out = RampAt(kEarthRamp, v, x, y);
                  return true;
              });
    }
    // After outlining, ink pixels above bandTop or outside x0..x1 are erased, leaving the border
    // only on the band's underside, its ends and around the teeth.
    Outline(layer, pal::ink);
    // The outline only belongs under the band and around the teeth.
    for (int y = 0; y < layer.h; ++y)
        for (int x = 0; x < layer.w; ++x)
            if ((y < bandTop || x < x0 || x > x1) && layer.Opaque(x, y) &&
                layer.Get(x, y) == pal::ink)
                layer.Clear(x, y);
    Blit(c, layer, 0, 0);
}

Canvas DrawCeilingBlock() {
    Canvas c(kCell, kCell);
    // The band spans rows 0–29 and the teeth start at row 30. The longest tooth (17) ends at row
    // 47, inside the cell.
    DrawCeilingTeeth(c, 0, kCell - 1, 0, 29, 17, 12, 52);
    return c;
}

namespace {

// Earth with a stone lip on top: the ground the heroes and the slime stand on.
void DrawGroundBase(Canvas& c, uint32_t seed) {
    // Rows 0–8 are the stone lip and rows 9–47 the earth. In the earth, depth runs from 0 at row 9
    // to 1 at row 47, so the light fades from 0.45 to 0.15.
    Paint(c, 0, 0, kCell - 1, kCell - 1, [&](int x, int y, Rgb& out) {
        float g = Grain(x, y, seed);
        if (y < 9) {
            // Stone lip, lit from above.
            float v = 0.72f - 0.06f * static_cast<float>(y) + (g - 0.5f) * 0.15f;
            if (y == 0)
                v = 0.95f;
            if (y == 8)
                v = 0.05f;
            out = RampAt(kStoneRamp, v, x, y);
            return true;
        }
        float depth = static_cast<float>(y - 9) / 38.0f;
        float v = 0.45f - 0.3f * depth + (g - 0.5f) * 0.16f;
        if (y == 9)
            v = 0.1f;
        out = RampAt(kEarthRamp, v, x, y);
        return true;
    });
    // Joints in the stone lip, where two slabs meet.
    for (int y = 1; y < 8; ++y)
        c.Set(31, y, pal::stone0);
    // Pebbles buried in the earth, kept inside the block so it tiles.
    const int pebbles[][3] = {{8, 20, 3},  {30, 16, 2}, {20, 33, 3},
                              {39, 28, 2}, {10, 41, 2}, {35, 40, 3}};
    // Each entry is {x, y, radius}. A dark earth0 patch, shifted half a pixel right and one down
    // and 0.8 larger, is laid first as the pebble's shadow. The largest one, {35, 40, 3}, spans at
    // most about x 31–39 and y 36–44, inside the block.
    for (const auto& p : pebbles) {
        float px = static_cast<float>(p[0]), py = static_cast<float>(p[1]),
              r = static_cast<float>(p[2]);
        FillEllipse(c, px + 0.5f, py + 1.0f, r + 0.8f, r * 0.75f + 0.8f, pal::earth0);
        ShadeEllipse(c, px, py, r, r * 0.75f, kStoneRamp, -0.1f);
    }
}

}  // namespace

Canvas DrawGroundBlock() {
    Canvas c(kCell, kCell);
    // The decoration block uses seed 55, so the two blocks' grain differs.
    DrawGroundBase(c, 54);
    return c;
}

Canvas DrawCrystals() {
    Canvas crystals(kCell, kCell);
    struct Shard {
        float x, base, h, w;
        const Ramp* ramp;
    };
    // Shards are painted in array order, so later ones cover earlier ones where they overlap. Each
    // is {centre x, base row, height, half-width, ramp}.
    const Shard shards[] = {{16, 40, 26, 5, &kSlimeRamp},
                            {25, 42, 34, 6, &kTealRamp},
                            {34, 40, 22, 5, &kSlimeRamp},
                            {9, 42, 14, 4, &kTealRamp},
                            {40, 43, 13, 4, &kTealRamp}};
    for (const Shard& s : shards) {
        // Each pentagon has vertical sides up to 70% of the height, then slopes to a point. The
        // tall teal shard runs from base row 42 to its apex at row 8.
        std::vector<Pt> poly{{s.x - s.w, s.base},
                             {s.x - s.w, s.base - s.h * 0.7f},
                             {s.x, s.base - s.h},
                             {s.x + s.w, s.base - s.h * 0.7f},
                             {s.x + s.w, s.base}};
        Paint(crystals, 0, 0, kCell - 1, kCell - 1, [&](int x, int y, Rgb& out) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            if (!InPolygon(poly, px, py))
                return false;
            // The left of the centre line is lit 0.85 and the right 0.45, darkening by up to 0.25
            // from apex to base. Columns within one pixel of the centre are set to 0.95 as a
            // bright ridge.
            float v = px < s.x ? 0.85f : 0.45f;
            v -= 0.25f * (py - (s.base - s.h)) / s.h;
            if (std::fabs(px - s.x) < 1.0f)
                v = 0.95f;
            out = RampAt(*s.ramp, v, x, y);
            return true;
        });
    }
    // The outline rings the whole cluster. The two sparkles come after it and stay unoutlined.
    Outline(crystals, pal::ink);
    Pattern(crystals, 28, 6, {".w.", "wWw", ".w."}, {{'w', pal::teal4}, {'W', pal::white}});
    Pattern(crystals, 13, 14, {".w.", "wWw", ".w."}, {{'w', pal::slime5}, {'W', pal::white}});
    return crystals;
}

Canvas DrawDecorationBlock() {
    Canvas c(kCell, kCell);
    DrawGroundBase(c, 55);
    // A cluster of glowing crystals grown through the ground.
    Blit(c, DrawCrystals(), 0, 0);
    return c;
}

Canvas DrawCharacterSheet() {
    // Rows 0–5 hold the six poses. Columns 0–3 hold player 1's frames and columns 4–7 player 2's.
    // Row 6 holds the ceiling at column 4, the ground at 6 and the decoration at 7; the other
    // cells of that row stay the key colour.
    Canvas sheet(8 * kCell, 7 * kCell);
    for (int pose = 0; pose < 6; ++pose)
        for (int player = 1; player <= 2; ++player)
            for (int frame = 0; frame < 4; ++frame) {
                Canvas cell = DrawCharacter(pose, frame, player);
                int col = (player - 1) * 4 + frame;
                Blit(sheet, cell, col * kCell, pose * kCell);
            }
    Blit(sheet, DrawCeilingBlock(), 4 * kCell, 6 * kCell);
    Blit(sheet, DrawGroundBlock(), 6 * kCell, 6 * kCell);
    Blit(sheet, DrawDecorationBlock(), 7 * kCell, 6 * kCell);
    return sheet;
}

}  // namespace pictures
