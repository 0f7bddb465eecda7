// The software renderer: boxes, pictures and masks on the 640 x 480 back
// buffer. Both platforms draw with this code, and it uses integer maths only
// (the one exception, the sine and cosine of a turned picture, is rounded to
// 16.16 fixed point once per call), so the pixels are the same everywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/internal/core.h"
#include "platform/platform.h"

namespace {

constexpr int kPixelCount = kScreenWidth * kScreenHeight;
constexpr int kOpaque = 255;
constexpr int kBlendAlpha = 1;
// Centred pictures scaled further than this either way draw nothing: they
// would be invisible dots or cover the screen with one pixel.
constexpr double kMinScale = 1.0 / 1024.0;
constexpr double kMaxScale = 1024.0;
constexpr int64_t kFixedOne = 65536;  // 16.16 fixed point

uint32_t backBuffer[kPixelCount];
int drawOpacity = kOpaque;
// A clear is only carried out when something looks at the buffer or draws
// less than all of it: a frame that begins with an opaque full-screen
// picture (every stage frame, the title) never pays for it.
bool clearPending = false;
Colour clearColour = 0;

void FlushClear() {
    if (!clearPending)
        return;
    std::fill(backBuffer, backBuffer + kPixelCount, clearColour);
    clearPending = false;
}

// The screen rectangle [x0, x1) x [y0, y1) clipped to the buffer; false when
// nothing is left of it.
bool ClipToScreen(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, kScreenWidth);
    y1 = std::min<int64_t>(y1, kScreenHeight);
    return x0 < x1 && y0 < y1;
}

void FillSpan(uint32_t* row, int64_t x0, int64_t x1, Colour colour) {
    if (drawOpacity >= kOpaque) {
        std::fill(row + x0, row + x1, colour);
        return;
    }
    for (int64_t x = x0; x < x1; ++x)
        row[x] = BlendPixel(row[x], colour, drawOpacity);
}

void FillRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour) {
    if (!ClipToScreen(x0, y0, x1, y1))
        return;
    FlushClear();
    for (int64_t y = y0; y < y1; ++y)
        FillSpan(backBuffer + y * kScreenWidth, x0, x1, colour);
}

// Puts count picture pixels on the screen at the current opacity.
void CopySpan(uint32_t* dst, const uint32_t* src, int64_t count) {
    if (drawOpacity >= kOpaque) {
        std::memcpy(dst, src, size_t(count) * sizeof(uint32_t));
        return;
    }
    for (int64_t i = 0; i < count; ++i)
        dst[i] = BlendPixel(dst[i], src[i], drawOpacity);
}

// All ones where a picture pixel is drawn, zero where it keeps the screen:
// drawing becomes a select, with no branch per pixel.
inline uint32_t DrawnMask(bool skipped) { return uint32_t(skipped) - 1u; }
inline uint32_t Select(uint32_t mask, uint32_t drawn, uint32_t kept) {
    return (drawn & mask) | (kept & ~mask);
}

// One screen row of an unturned centred picture: column[i] is the picture
// column (mirroring already applied) sampled by the i-th screen pixel.
template <bool kKeyed, bool kOpaqueDraw>
void SampleRow(uint32_t* dst, const uint32_t* pixels, const uint8_t* keyed, const int32_t* column,
               int64_t count, int opacity) {
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t src = pixels[column[i]];
        const uint32_t drawn = kOpaqueDraw ? src : BlendPixel(dst[i], src, opacity);
        dst[i] = kKeyed ? Select(DrawnMask(keyed[column[i]] != 0), drawn, dst[i]) : drawn;
    }
}

// The unturned case of BlitImageCentred (the only one the game draws): the
// sampled column depends on the screen column alone and the row on the
// screen row alone, so both are worked out once per call. The formulas are
// those of the general case with the turn's sine step at zero, and give the
// same pixels. a is the 16.16 source step per screen pixel (positive).
void BlitUnturned(const ImageView& view, int x, int y, int64_t a, int64_t x0, int64_t y0,
                  int64_t x1, int64_t y1, bool keyed, bool mirrored) {
    const int64_t w = view.width, h = view.height;
    int32_t column[kScreenWidth];
    // Columns grow with px, so the pixels that hit the picture are one span.
    int64_t spanStart = x1, spanEnd = x0;
    for (int64_t px = x0; px < x1; ++px) {
        const int64_t c = (w * kFixedOne + a * (2 * (px - x) + 1)) >> 17;
        if (c < 0 || c >= w)
            continue;
        spanStart = std::min(spanStart, px);
        spanEnd = px + 1;
        column[px - x0] = int32_t(mirrored ? w - 1 - c : c);
    }
    if (spanStart >= spanEnd)
        return;
    const int32_t* spanColumns = column + (spanStart - x0);
    const int64_t count = spanEnd - spanStart;
    const bool opaque = drawOpacity >= kOpaque;
    for (int64_t py = y0; py < y1; ++py) {
        const int64_t row = (h * kFixedOne + a * (2 * (py - y) + 1)) >> 17;
        if (row < 0 || row >= h)
            continue;
        const uint32_t* pixels = view.pixels + row * w;
        const uint8_t* key = view.keyed + row * w;
        uint32_t* dst = backBuffer + py * kScreenWidth + spanStart;
        if (keyed && opaque)
            SampleRow<true, true>(dst, pixels, key, spanColumns, count, drawOpacity);
        else if (keyed)
            SampleRow<true, false>(dst, pixels, key, spanColumns, count, drawOpacity);
        else if (opaque)
            SampleRow<false, true>(dst, pixels, key, spanColumns, count, drawOpacity);
        else
            SampleRow<false, false>(dst, pixels, key, spanColumns, count, drawOpacity);
    }
}

}  // namespace

uint32_t* BackBufferPixels() {
    FlushClear();
    return backBuffer;
}

void ClearBackBufferTo(Colour colour) {
    clearColour = colour & 0xffffffu;
    clearPending = true;
}
int DrawOpacity() { return drawOpacity; }

void RenderReset() {
    drawOpacity = kOpaque;
    clearPending = false;
    std::memset(backBuffer, 0, sizeof backBuffer);
}

int SetBlending(int mode, int amount) {
    // Only alpha blending is known; every other mode draws opaque.
    drawOpacity = mode == kBlendAlpha ? std::clamp(amount, 0, kOpaque) : kOpaque;
    return 0;
}

int PaintBox(int x1, int y1, int x2, int y2, Colour colour, int filled) {
    colour &= 0xffffffu;
    // The box is [x1, x2) x [y1, y2); a box with no inside draws nothing
    // (corners are not swapped).
    const int64_t left = x1, top = y1, right = x2, bottom = y2;
    if (right <= left || bottom <= top)
        return 0;
    if (filled) {
        FillRect(left, top, right, bottom, colour);
        return 0;
    }
    // The outline is the box's own edge pixels, each painted exactly once so
    // that a blended outline has even corners.
    FillRect(left, top, right, top + 1, colour);
    if (bottom - 1 > top)
        FillRect(left, bottom - 1, right, bottom, colour);
    if (bottom - top > 2) {
        FillRect(left, top + 1, left + 1, bottom - 1, colour);
        if (right - 1 > left)
            FillRect(right - 1, top + 1, right, bottom - 1, colour);
    }
    return 0;
}

// Pictures are copied by rows; a keyed picture only by its opaque runs,
// which were found when it was loaded.
int BlitImage(int x, int y, int image, int keyed) {
    ImageView view;
    if (!ImageReady(image, &view))
        return -1;
    int64_t x0 = x, y0 = y, x1 = int64_t(x) + view.width, y1 = int64_t(y) + view.height;
    if (!ClipToScreen(x0, y0, x1, y1))
        return 0;
    const bool coversScreen = x0 == 0 && y0 == 0 && x1 == kScreenWidth && y1 == kScreenHeight;
    if (coversScreen && drawOpacity >= kOpaque && (!keyed || view.fullyOpaque))
        clearPending = false;  // every pixel is about to be drawn
    FlushClear();
    // The picture's columns that land on the screen.
    const int64_t first = x0 - x, last = x1 - x;
    for (int64_t sy = y0; sy < y1; ++sy) {
        const int64_t row = sy - y;
        const uint32_t* src = view.pixels + row * view.width;
        uint32_t* dst = backBuffer + sy * kScreenWidth;
        if (!keyed) {
            CopySpan(dst + x0, src + first, last - first);
            continue;
        }
        for (uint32_t r = view.rowRuns[row]; r < view.rowRuns[row + 1]; ++r) {
            const int64_t start = std::max<int64_t>(view.runs[r].start, first);
            const int64_t end = std::min<int64_t>(view.runs[r].end, last);
            if (start < end)
                CopySpan(dst + (x + start), src + start, end - start);
        }
    }
    return 0;
}

// Centred pictures are drawn by inverse mapping with nearest-pixel sampling.
// Pixel centres sit at half-integers on both sides: screen pixel (px, py)
// is sampled at its centre (px + 0.5, py + 0.5), which is turned back by the
// angle about (x, y), divided by the scale and moved to the picture's centre
// (width / 2, height / 2); the picture pixel whose square holds that point,
// floor(u), floor(v), is drawn, if there is one. Mirroring swaps picture
// column i for width - 1 - i before the turn. So at scale 1 and angle 0 a
// picture of even size lands exactly at (x - width / 2, y - height / 2), and
// at scale 0.8 a 48-pixel picture covers x - 19 .. x + 18.
int BlitImageCentred(int x, int y, double scale, double angle, int image, int keyed, int mirrored) {
    ImageView view;
    if (!ImageReady(image, &view))
        return -1;
    if (!std::isfinite(scale) || !std::isfinite(angle))
        return -1;
    if (scale < kMinScale || scale > kMaxScale)
        return 0;
    if (std::fabs(angle) > 1.0e6)
        return -1;  // sin and cos lose all meaning

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Source step per screen pixel, 16.16 fixed point.
    const int64_t a = std::llround(c / scale * double(kFixedOne));
    const int64_t b = std::llround(s / scale * double(kFixedOne));

    // Screen rectangle that holds the turned picture, with a pixel to spare.
    const double halfW = (std::fabs(c) * view.width + std::fabs(s) * view.height) * scale / 2.0;
    const double halfH = (std::fabs(s) * view.width + std::fabs(c) * view.height) * scale / 2.0;
    const double limit = 1.0e7;
    int64_t x0 = int64_t(std::floor(std::max(-limit, x - halfW))) - 1;
    int64_t x1 = int64_t(std::ceil(std::min(limit, x + halfW))) + 2;
    int64_t y0 = int64_t(std::floor(std::max(-limit, y - halfH))) - 1;
    int64_t y1 = int64_t(std::ceil(std::min(limit, y + halfH))) + 2;
    if (!ClipToScreen(x0, y0, x1, y1))
        return 0;
    FlushClear();

    if (b == 0 && a > 0) {
        BlitUnturned(view, x, y, a, x0, y0, x1, y1, keyed != 0, mirrored != 0);
        return 0;
    }

    // Everything below is doubled (half-pixel units) so that the pixel
    // centres are whole numbers: 2u = width + (a * dx2 + b * dy2) / 65536,
    // with dx2 = 2 * (px - x) + 1, and column = floor(2u / 2).
    const int64_t w = view.width, h = view.height;
    const bool opaque = drawOpacity >= kOpaque;
    for (int64_t py = y0; py < y1; ++py) {
        const int64_t dy2 = 2 * (py - y) + 1;
        int64_t dx2 = 2 * (x0 - x) + 1;
        int64_t u2 = w * kFixedOne + a * dx2 + b * dy2;
        int64_t v2 = h * kFixedOne - b * dx2 + a * dy2;
        uint32_t* dst = backBuffer + py * kScreenWidth;
        for (int64_t px = x0; px < x1; ++px, u2 += 2 * a, v2 -= 2 * b) {
            const int64_t column = u2 >> 17;  // floor, also when negative
            const int64_t row = v2 >> 17;
            if (column < 0 || column >= w || row < 0 || row >= h)
                continue;
            const int64_t at = row * w + (mirrored ? w - 1 - column : column);
            if (keyed && view.keyed[at])
                continue;
            dst[px] = opaque ? view.pixels[at] : BlendPixel(dst[px], view.pixels[at], drawOpacity);
        }
    }
    return 0;
}

void DrawMask(uint32_t* target, int x, int y, const uint8_t* mask, int width, int height,
              Colour colour, int opacity) {
    int64_t x0 = x, y0 = y, x1 = int64_t(x) + width, y1 = int64_t(y) + height;
    if (!ClipToScreen(x0, y0, x1, y1))
        return;
    colour &= 0xffffffu;
    for (int64_t py = y0; py < y1; ++py) {
        const uint8_t* m = mask + (py - y) * width + (x0 - x);
        uint32_t* row = target + py * kScreenWidth;
        for (int64_t px = x0; px < x1; ++px, ++m)
            row[px] = Select(DrawnMask(*m == 0), BlendPixel(row[px], colour, opacity), row[px]);
    }
}
