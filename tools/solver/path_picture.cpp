/*
 * Renders the loaded tile map and the two characters' recorded paths into an RGB picture and
 * writes it as a PNG. WritePathPicture sizes a Canvas from the global tileMap and fills it with
 * cell colours through DrawCells. It then overlays each player's points through DrawPath, packs
 * every pixel through Packed and hands the buffer to WritePngFile. Drawing order decides what
 * shows where marks overlap.
 */
#include "path_picture.h"

#include <cstdint>

#include "platform/picture_files.h"
#include "stage/tile_map.h"

namespace {

constexpr int kScale = 2;  // map pixels per picture pixel
// Integer division, so each map cell becomes this many picture pixels on a side.
constexpr int kCellPixels = kCellSize / kScale;

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kEmpty = {24, 26, 40};
constexpr Rgb kGrid = {32, 35, 52};
constexpr Rgb kSolid = {150, 110, 70};
constexpr Rgb kDeadly[4] = {{230, 60, 50}, {240, 140, 30}, {200, 50, 160}, {160, 200, 40}};
constexpr Rgb kGoal = {250, 220, 60};
constexpr Rgb kOther = {120, 120, 120};
constexpr Rgb kPlayer1 = {60, 230, 250};
constexpr Rgb kPlayer2 = {250, 90, 230};
constexpr Rgb kTakeOff = {255, 255, 255};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;

    // Out-of-range coordinates are dropped silently, so marks near an edge are clipped rather than
    // wrapped.
    void Put(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = c;
    }
};

Rgb CellColour(int32_t v) {
    if (v == kTileEmpty)
        return kEmpty;
    if (v == kTileSolid)
        return kSolid;
    // The first deadly value maps to kDeadly[0], the next to kDeadly[1], and so on.
    if (v >= kTileDeadlyFirst && v <= kTileDeadlyLast)
        return kDeadly[v - kTileDeadlyFirst];
    if (v == kTileGoal)
        return kGoal;
    return kOther;
}

void DrawCells(Canvas& canvas) {
    for (int row = 0; row < static_cast<int>(tileMap.height); ++row) {
        for (int column = 0; column < static_cast<int>(tileMap.width); ++column) {
            const int32_t v = CellAtIndex(column, row);
            for (int y = 0; y < kCellPixels; ++y) {
                for (int x = 0; x < kCellPixels; ++x) {
                    Rgb c = CellColour(v);
                    // A faint grid on empty cells makes rows easy to count.
                    if (v == kTileEmpty && (x == 0 || y == 0))
                        c = kGrid;
                    canvas.Put(column * kCellPixels + x, row * kCellPixels + y, c);
                }
            }
        }
    }
}

void DrawPath(Canvas& canvas, const std::vector<PathPoint>& points, Rgb colour) {
    for (const PathPoint& p : points) {
        // NaN fails every comparison and is skipped; the bound also keeps the int casts below in
        // range.
        if (!(p.x > -1e6f && p.x < 1e6f && p.y > -1e6f && p.y < 1e6f))
            continue;
        // The cast truncates toward zero: x = 101.7 gives 101 / 2 = 50; x = -1.5 gives -1 / 2 = 0,
        // which lands on column 0.
        const int x = static_cast<int>(p.x) / kScale;
        const int y = static_cast<int>(p.y) / kScale;
        canvas.Put(x, y, colour);
        if (p.jumped) {
            // Only the border of a 5 by 5 square is drawn, 16 pixels, leaving the path point
            // itself visible.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (dx == -2 || dx == 2 || dy == -2 || dy == 2)
                        canvas.Put(x + dx, y + dy, kTakeOff);
        }
    }
}

// The result is 0xRRGGBB: {250, 220, 60} becomes 0xFADC3C.
uint32_t Packed(Rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

}  // namespace

// Pictures past this (64 million pixels) are no help to anyone.
constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;

bool WritePathPicture(const std::string& path, const PathMarks& marks, std::string& error) {
    Canvas canvas;
    // Computed in 64 bits so the product below cannot overflow before the size check.
    const int64_t width = int64_t(tileMap.width) * kCellPixels;
    const int64_t height = int64_t(tileMap.height) * kCellPixels;
    if (width <= 0 || height <= 0) {
        error = "no map to draw";
        return false;
    }
    if (width * height > kMaxPicturePixels) {
        error = "the map is too big for a picture";
        return false;
    }
    // The check above keeps both sides and their product within int.
    canvas.width = static_cast<int>(width);
    canvas.height = static_cast<int>(height);
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, kEmpty);
    DrawCells(canvas);
    // Player 2 is drawn last, so where the two ways cross, player 2's colour shows.
    DrawPath(canvas, marks.player1, kPlayer1);
    DrawPath(canvas, marks.player2, kPlayer2);

    std::vector<uint32_t> pixels(canvas.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Packed(canvas.pixels[i]);
    if (!WritePngFile(path.c_str(), canvas.width, canvas.height, pixels.data())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
