// The software renderer: boxes, pictures and masks on the 640 x 480 back
// buffer. Both platforms draw with this code, and it uses integer maths only
// (the one exception, the sine and cosine of a turned picture, is rounded to
// 16.16 fixed point once per call), so the pixels are the same everywhere.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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
// Raised whenever the buffer's pixels may have changed, so that a window
// can tell that the frame it showed last is still the buffer's.
uint64_t edition = 1;

// ---- Frames that repeat --------------------------------------------------
// The title, the menus and the still pictures draw the same frame sixty
// times a second. Each drawing call is noted with everything that decides
// its pixels; after a clear, a call that repeats the previous frame's call
// at the same place is only counted, not drawn, because the buffer already
// holds its result. The first call that differs draws the repeated ones
// again over a fresh clear and goes on drawing as usual; a frame that
// repeats to its end leaves the buffer, and its edition, as they were.
// Pictures and masks are told apart by where their pixels lie, which holds
// because their owners call ForgetDrawSources before freeing any.
enum class CallKind : uint8_t { Box, Picture, CentredPicture, Mask };

struct DrawCall {
    CallKind kind = CallKind::Box;
    int32_t x = 0;  // the box's corners, or where the picture or mask goes
    int32_t y = 0;
    int32_t x2 = 0;  // the box's far corner, or the mask's size
    int32_t y2 = 0;
    int32_t image = 0;  // picture handle
    int32_t flags = 0;  // filled, keyed, mirrored
    Colour colour = 0;
    int32_t opacity = kOpaque;
    uint64_t scaleBits = 0;  // compared bit for bit
    uint64_t angleBits = 0;
    const void* source = nullptr;  // the picture's pixels or the mask's bytes
    bool operator==(const DrawCall&) const = default;
};

constexpr int kFlagFilled = 1;
constexpr int kFlagKeyed = 2;
constexpr int kFlagMirrored = 4;
// A program that draws without ever clearing stops being noted here.
constexpr size_t kMaxNotedCalls = 1 << 16;

struct FrameRecord {
    bool known = false;  // false once the pixels were handed out for writing
    Colour clear = 0;
    std::vector<DrawCall> calls;  // what the buffer holds, since that clear
    bool repeating = false;       // this frame's calls so far repeat calls[0, repeated)
    size_t repeated = 0;
};
FrameRecord record;

void FlushClear() {
    if (!clearPending)
        return;
    std::fill(backBuffer, backBuffer + kPixelCount, clearColour);
    clearPending = false;
    ++edition;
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

void DrawBox(const DrawCall& call) {
    const int64_t left = call.x, top = call.y, right = call.x2, bottom = call.y2;
    if (call.flags & kFlagFilled) {
        FillRect(left, top, right, bottom, call.colour);
        return;
    }
    // The outline is the box's own edge pixels, each painted exactly once so
    // that a blended outline has even corners.
    FillRect(left, top, right, top + 1, call.colour);
    if (bottom - 1 > top)
        FillRect(left, bottom - 1, right, bottom, call.colour);
    if (bottom - top > 2) {
        FillRect(left, top + 1, left + 1, bottom - 1, call.colour);
        if (right - 1 > left)
            FillRect(right - 1, top + 1, right, bottom - 1, call.colour);
    }
}

// Pictures are copied by rows; a keyed picture only by its opaque runs,
// which were found when it was loaded.
void DrawPicture(const DrawCall& call, const ImageView& view) {
    const int64_t x = call.x, y = call.y;
    const bool keyed = call.flags & kFlagKeyed;
    int64_t x0 = x, y0 = y, x1 = x + view.width, y1 = y + view.height;
    if (!ClipToScreen(x0, y0, x1, y1))
        return;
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
void DrawCentredPicture(const DrawCall& call, const ImageView& view) {
    const int x = call.x, y = call.y;
    const double scale = std::bit_cast<double>(call.scaleBits);
    const double angle = std::bit_cast<double>(call.angleBits);
    const bool keyed = call.flags & kFlagKeyed;
    const bool mirrored = call.flags & kFlagMirrored;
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
        return;
    FlushClear();

    if (b == 0 && a > 0) {
        BlitUnturned(view, x, y, a, x0, y0, x1, y1, keyed, mirrored);
        return;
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
}

// Carries out one noted call at the current opacity.
void Draw(const DrawCall& call) {
    ImageView view;
    switch (call.kind) {
        case CallKind::Box:
            DrawBox(call);
            break;
        case CallKind::Picture:
            if (ImageReady(call.image, &view))
                DrawPicture(call, view);
            break;
        case CallKind::CentredPicture:
            if (ImageReady(call.image, &view))
                DrawCentredPicture(call, view);
            break;
        case CallKind::Mask:
            FlushClear();
            DrawMask(backBuffer, call.x, call.y, static_cast<const uint8_t*>(call.source), call.x2,
                     call.y2, call.colour, call.opacity);
            break;
    }
}

// Draws the calls that were only counted, over a fresh clear, unless the
// frame so far repeats the whole record: then the buffer holds it already.
void Settle() {
    if (!record.repeating)
        return;
    record.repeating = false;
    if (record.repeated == record.calls.size())
        return;
    record.calls.resize(record.repeated);
    clearColour = record.clear;
    clearPending = true;
    const int opacity = drawOpacity;
    for (const DrawCall& call : record.calls) {
        drawOpacity = call.opacity;
        Draw(call);
    }
    drawOpacity = opacity;
    ++edition;
}

// True when the call repeats the previous frame's call at this place and so
// needs no drawing; otherwise the buffer is brought up to date, the call is
// noted and the caller draws it.
bool Repeats(const DrawCall& call) {
    if (record.repeating && record.repeated < record.calls.size() &&
        record.calls[record.repeated] == call) {
        ++record.repeated;
        return true;
    }
    Settle();
    if (record.known && record.calls.size() < kMaxNotedCalls) {
        record.calls.push_back(call);
    } else {
        record.known = false;
        record.calls.clear();
    }
    ++edition;
    return false;
}

void DrawUnlessRepeated(const DrawCall& call) {
    if (!Repeats(call))
        Draw(call);
}

}  // namespace

uint32_t* BackBufferPixels() {
    Settle();
    FlushClear();
    // Whatever the caller writes is not noted: the next frame draws in full.
    record.known = false;
    record.calls.clear();
    ++edition;
    return backBuffer;
}

const uint32_t* FinishedBackBuffer() {
    Settle();
    FlushClear();
    return backBuffer;
}

uint64_t BackBufferEdition() { return edition; }

void ForgetDrawSources() {
    Settle();
    record.known = false;
    record.calls.clear();
}

void ClearBackBufferTo(Colour colour) {
    colour &= 0xffffffu;
    if (record.known && record.clear == colour) {
        // The buffer holds the last frame: its calls may repeat.
        record.repeating = true;
        record.repeated = 0;
        return;
    }
    record.repeating = false;
    record.known = true;
    record.clear = colour;
    record.calls.clear();
    clearColour = colour;
    clearPending = true;
}
int DrawOpacity() { return drawOpacity; }

void RenderReset() {
    drawOpacity = kOpaque;
    clearPending = false;
    std::memset(backBuffer, 0, sizeof backBuffer);
    record = FrameRecord{};
    ++edition;
}

int SetBlending(int mode, int amount) {
    // Only alpha blending is known; every other mode draws opaque.
    drawOpacity = mode == kBlendAlpha ? std::clamp(amount, 0, kOpaque) : kOpaque;
    return 0;
}

int PaintBox(int x1, int y1, int x2, int y2, Colour colour, int filled) {
    // The box is [x1, x2) x [y1, y2); a box with no inside draws nothing
    // (corners are not swapped).
    if (x2 <= x1 || y2 <= y1)
        return 0;
    DrawCall call;
    call.kind = CallKind::Box;
    call.x = x1;
    call.y = y1;
    call.x2 = x2;
    call.y2 = y2;
    call.flags = filled ? kFlagFilled : 0;
    call.colour = colour & 0xffffffu;
    call.opacity = drawOpacity;
    DrawUnlessRepeated(call);
    return 0;
}

int BlitImage(int x, int y, int image, int keyed) {
    ImageView view;
    if (!ImageReady(image, &view))
        return -1;
    DrawCall call;
    call.kind = CallKind::Picture;
    call.x = x;
    call.y = y;
    call.image = image;
    call.flags = keyed ? kFlagKeyed : 0;
    call.opacity = drawOpacity;
    call.source = view.pixels;
    DrawUnlessRepeated(call);
    return 0;
}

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
    DrawCall call;
    call.kind = CallKind::CentredPicture;
    call.x = x;
    call.y = y;
    call.image = image;
    call.flags = (keyed ? kFlagKeyed : 0) | (mirrored ? kFlagMirrored : 0);
    call.opacity = drawOpacity;
    call.scaleBits = std::bit_cast<uint64_t>(scale);
    call.angleBits = std::bit_cast<uint64_t>(angle);
    call.source = view.pixels;
    DrawUnlessRepeated(call);
    return 0;
}

void DrawMaskOnBackBuffer(int x, int y, const uint8_t* mask, int width, int height, Colour colour,
                          int opacity) {
    DrawCall call;
    call.kind = CallKind::Mask;
    call.x = x;
    call.y = y;
    call.x2 = width;
    call.y2 = height;
    call.colour = colour & 0xffffffu;
    call.opacity = opacity;
    call.source = mask;
    DrawUnlessRepeated(call);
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
