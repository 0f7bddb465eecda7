// Drawing primitives, and the canvas written as a BMP file.
#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "platform/picture_files.h"

namespace pictures {

// Each ramp is a list of palette colours that RampAt indexes with a value from 0 to 1. The first
// entry is used at 0. Some ramps borrow colours from other groups, e.g. the gold ramp ends on
// fire2, fire3 and white.
const Ramp kCaveRamp{pal::cave0, pal::cave1, pal::cave2, pal::cave3, pal::cave4, pal::cave5};
const Ramp kStoneRamp{pal::stone0, pal::stone1, pal::stone2, pal::stone3, pal::stone4};
const Ramp kEarthRamp{pal::earth0, pal::earth1, pal::earth2, pal::earth3, pal::earth4, pal::earth5};
const Ramp kFireRamp{pal::ember0, pal::ember1, pal::fire0, pal::fire1, pal::fire2, pal::fire3};
const Ramp kGoldRamp{pal::earth1, pal::gold0, pal::gold1, pal::fire2, pal::fire3, pal::white};
const Ramp kTealRamp{pal::teal0, pal::teal1, pal::teal2, pal::teal3, pal::teal4};
const Ramp kCoralRamp{pal::coral0, pal::coral1, pal::coral2, pal::coral3, pal::coral4};
const Ramp kSlimeRamp{pal::slime0, pal::slime1, pal::slime2, pal::slime3, pal::slime4, pal::slime5};
const Ramp kAcidRamp{pal::acid0, pal::acid1, pal::acid2, pal::acid3};
const Ramp kVineRamp{pal::vine0, pal::vine1, pal::vine2};
const Ramp kSkyRamp{pal::sky0, pal::sky1, pal::sky2, pal::sky3, pal::sky4, pal::fire2};

// Pixels are stored row by row: (x, y) is px[y * w + x].
Canvas::Canvas(int width, int height, Rgb fill) : w(width), h(height), px(width * height, fill) {}

void Canvas::Set(int x, int y, Rgb c) {
    if (!Inside(x, y))
        return;
    // Set never stores kKey; it stores kKeyNeighbour in its place. kKey can therefore come only
    // from the fill or from writes straight to px.
    px[y * w + x] = (c == kKey) ? kKeyNeighbour : c;
}

// A 4x4 ordered-dither threshold in (0, 1) that repeats every 4 pixels, e.g. x 1, y 0 gives (8 +
// 0.5) / 16 = 0.53.
float Bayer(int x, int y) {
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kMatrix[y & 3][x & 3] + 0.5f) / 16.0f;
}

Rgb RampAt(const Ramp& ramp, float v, int x, int y) {
    const int n = static_cast<int>(ramp.size());
    // Spreads v over the gaps between colours, and the fractional part, tested against the pixel's
    // threshold, picks this colour or the next. E.g. with 6 colours, v 0.5 gives pos 2.5, so about
    // half the pixels take colour 2 and half take colour 3.
    float pos = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(n - 1);
    int base = static_cast<int>(pos);
    float frac = pos - static_cast<float>(base);
    int index = base + (frac > Bayer(x, y) ? 1 : 0);
    return ramp[std::clamp(index, 0, n - 1)];
}

// A deterministic integer hash of (x, y, seed), so textures built on it come out the same on every
// run.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Takes the low 24 bits, which a float holds exactly, and maps them onto 0 to 1 inclusive.
static float Unit(uint32_t h) { return static_cast<float>(h & 0xFFFFFF) / 16777215.0f; }

// Value noise: hashed values at the four surrounding grid points, blended with the smoothstep 3t²
// − 2t³ so the slope is flat at each grid point. The result lies in 0 to 1.
float Noise(float x, float y, uint32_t seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    float a = Unit(Hash(ix, iy, seed)), b = Unit(Hash(ix + 1, iy, seed));
    float c = Unit(Hash(ix, iy + 1, seed)), d = Unit(Hash(ix + 1, iy + 1, seed));
    float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

// Sums octaves at doubling frequency and halving weight, each with its own seed, then divides by
// the total weight. E.g. 3 octaves weigh 1, 0.5 and 0.25 over 1.75, which keeps the result in 0 to
// 1.
float Fractal(float x, float y, uint32_t seed, int octaves) {
    float sum = 0.0f, amp = 1.0f, total = 0.0f, f = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(x * f, y * f, seed + static_cast<uint32_t>(i) * 101u) * amp;
        total += amp;
        amp *= 0.5f;
        f *= 2.0f;
    }
    return sum / total;
}

// Bounds are inclusive and clipped to the canvas. paint chooses each pixel's colour, and only
// pixels for which it returns true are set.
void Paint(Canvas& c, int x0, int y0, int x1, int y1, const PaintFn& paint) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, c.w - 1);
    y1 = std::min(y1, c.h - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Rgb out{};
            if (paint(x, y, out))
                c.Set(x, y, out);
        }
}

// No clipping is needed here, because Set ignores pixels off the canvas.
void FillRect(Canvas& c, int x, int y, int w, int h, Rgb col) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            c.Set(i, j, col);
}

void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, Rgb col) {
    if (rx <= 0 || ry <= 0)
        return;
    Paint(c, static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
          static_cast<int>(std::ceil(cx + rx)), static_cast<int>(std::ceil(cy + ry)),
          [&](int x, int y, Rgb& out) {
              // Tests each pixel centre (x + 0.5, y + 0.5) against the normalised ellipse
              // equation.
              float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
              float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
              out = col;
              return dx * dx + dy * dy <= 1.0f;
          });
}

void ShadeEllipse(Canvas& c, float cx, float cy, float rx, float ry, const Ramp& ramp, float bias) {
    if (rx <= 0 || ry <= 0)
        return;
    Paint(c, static_cast<int>(std::floor(cx - rx)), static_cast<int>(std::floor(cy - ry)),
          static_cast<int>(std::ceil(cx + rx)), static_cast<int>(std::ceil(cy + ry)),
          [&](int x, int y, Rgb& out) {
              float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
              float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
              float d2 = dx * dx + dy * dy;
              if (d2 > 1.0f)
                  return false;
              // dz is the height of a unit dome over the ellipse. The light vector has length
              // about 1, so light runs from about -1 to 1 and the ramp value from about -0.05 to
              // 1.05 plus bias, which RampAt clamps.
              float dz = std::sqrt(1.0f - d2);
              // Light from the upper left and a little in front.
              float light = -0.45f * dx - 0.6f * dy + 0.66f * dz;
              out = RampAt(ramp, 0.5f + 0.55f * light + bias, x, y);
              return true;
          });
}

// Even-odd rule: each polygon edge crossed by a ray from (x, y) to the right flips inside. The
// (a.y > y) != (b.y > y) test also keeps horizontal edges away from the division, whose divisor
// would be zero.
bool InPolygon(const std::vector<Pt>& poly, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void FillPolygon(Canvas& c, const std::vector<Pt>& poly, Rgb col) {
    // poly must hold at least one point, since the bounds start from poly[0].
    float x0 = poly[0].x, x1 = poly[0].x, y0 = poly[0].y, y1 = poly[0].y;
    for (const Pt& p : poly) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // The box is widened by one pixel on each side to make up for truncating fractional
    // coordinates.
    Paint(c, static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 1,
          static_cast<int>(y1) + 1, [&](int x, int y, Rgb& out) {
              out = col;
              return InPolygon(poly, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
          });
}

void Line(Canvas& c, float x0, float y0, float x1, float y1, Rgb col, float width) {
    // Takes two samples per pixel along the longer axis so no gaps appear. E.g. (0,0) to (3,1)
    // gives 6 steps, which is 7 points.
    float len = std::max(std::fabs(x1 - x0), std::fabs(y1 - y0));
    int steps = std::max(1, static_cast<int>(std::ceil(len * 2.0f)));
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        // Widths up to 1 set single pixels; wider lines stamp a disc of that diameter at every
        // sample.
        if (width <= 1.0f)
            c.Set(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), col);
        else
            FillEllipse(c, x, y, width * 0.5f, width * 0.5f, col);
    }
}

void Outline(Canvas& c, Rgb col, bool corners) {
    // Marks are collected first and written afterwards, so outline pixels added in this pass are
    // not taken as opaque neighbours and the outline stays one pixel thick.
    std::vector<uint8_t> mark(c.px.size(), 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (c.Opaque(x, y))
                continue;
            bool edge = c.Opaque(x - 1, y) || c.Opaque(x + 1, y) || c.Opaque(x, y - 1) ||
                        c.Opaque(x, y + 1);
            if (corners)
                edge = edge || c.Opaque(x - 1, y - 1) || c.Opaque(x + 1, y - 1) ||
                       c.Opaque(x - 1, y + 1) || c.Opaque(x + 1, y + 1);
            if (edge)
                mark[y * c.w + x] = 1;
        }
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i])
            c.px[i] = col;
}

void BlitRegion(Canvas& dst, const Canvas& src, int sx, int sy, int sw, int sh, int dx, int dy,
                int scale) {
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // Pixels that are not Opaque in src are skipped, leaving dst as it was. Each opaque
            // pixel becomes a scale × scale block.
            if (!src.Opaque(sx + x, sy + y))
                continue;
            Rgb col = src.Get(sx + x, sy + y);
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i)
                    dst.Set(dx + x * scale + i, dy + y * scale + j, col);
        }
}

void Blit(Canvas& dst, const Canvas& src, int dx, int dy, int scale, bool mirror) {
    if (!mirror) {
        BlitRegion(dst, src, 0, 0, src.w, src.h, dx, dy, scale);
        return;
    }
    // Builds the mirror image in a temporary canvas by reversing each row, then blits it the same
    // way as the unmirrored case.
    Canvas flipped(src.w, src.h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            flipped.px[y * src.w + x] = src.px[y * src.w + (src.w - 1 - x)];
    BlitRegion(dst, flipped, 0, 0, src.w, src.h, dx, dy, scale);
}

// Each string is one row of cells. A character takes the colour of the first key that matches it;
// a character with no key is skipped, leaving the canvas as it was.
void Pattern(Canvas& c, int x, int y, const std::vector<const char*>& rows,
             const std::vector<PatternKey>& keys, int scale) {
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; rows[j][i] != '\0'; ++i) {
            char ch = rows[j][i];
            for (const PatternKey& k : keys) {
                if (k.ch != ch)
                    continue;
                FillRect(c, x + static_cast<int>(i) * scale, y + static_cast<int>(j) * scale, scale,
                         scale, k.colour);
                break;
            }
        }
}

bool WriteBmp(const std::string& path, const Canvas& c) {
    std::vector<uint32_t> pixels(c.px.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t{c.px[i].r} << 16) | (uint32_t{c.px[i].g} << 8) | c.px[i].b;
    return WriteBmpFile(path.c_str(), c.w, c.h, pixels.data());
}

}  // namespace pictures
