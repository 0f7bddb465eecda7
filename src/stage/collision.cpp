// Moving a character against the Solid cells: a vertical pass, then a
// horizontal one, each of four corner probes that may cut the step so the
// hit box stops one pixel short of a Solid cell; then the ground test.
#include "stage/collision.h"

#include "platform/platform.h"
#include "stage/tile_map.h"

namespace {

const char kUnreachableMessage[] = "ここにはこない";

}  // namespace

int32_t ProbeCorner(const Character& c, float& stepX, float& stepY, int32_t verticalSide,
                    int32_t horizontalSide) {
    const float hw = static_cast<float>(c.hitWidth) * 0.5f;
    const float hh = static_cast<float>(c.hitHeight) * 0.5f;
    float px = stepX + c.x;
    float py = stepY + c.y;
    if (verticalSide == kSideTop) {
        py = py - hh;
    } else {
        py = py + hh;
    }
    if (horizontalSide == kSideLeft) {
        px = px - hw;
    } else {
        px = px + hw;
    }
    int32_t column = 0;
    int32_t row = 0;
    if (!CellOfPoint(px, py, column, row) || CellAtIndex(column, row) != kTileSolid) {
        return kSideNoHit;
    }
    // The cut follows the direction of motion, not the probed edge.
    if (stepY > 0.0f) {
        stepY = static_cast<float>(row) * 32.0f - c.y - hh - 1.0f;
        return kSideBottom;
    }
    if (stepY < 0.0f) {
        stepY = static_cast<float>(row + 1) * 32.0f - c.y + hh + 1.0f;
        return kSideTop;
    }
    if (stepX > 0.0f) {
        stepX = static_cast<float>(column) * 32.0f - c.x - hw - 1.0f;
        return kSideRight;
    }
    if (stepX < 0.0f) {
        stepX = static_cast<float>(column + 1) * 32.0f - c.x + hw + 1.0f;
        return kSideLeft;
    }
    // A corner inside a Solid cell with nowhere to go: only possible if the
    // character already overlapped a Solid cell before its move.
    FatalError(kUnreachableMessage);
}

void MoveCharacter(Character& c, float vx, float vy) {
    float stepX = vx;
    float stepY = vy;
    float zeroStep = 0.0f;

    // Vertical pass: only a Bottom probe that lands clears vy, and only a
    // Top probe that bumps reverses it.
    if (ProbeCorner(c, zeroStep, stepY, kSideBottom, kSideLeft) == kSideBottom) {
        c.vy = 0.0f;
    }
    if (ProbeCorner(c, zeroStep, stepY, kSideBottom, kSideRight) == kSideBottom) {
        c.vy = 0.0f;
    }
    if (ProbeCorner(c, zeroStep, stepY, kSideTop, kSideLeft) == kSideTop) {
        c.vy = -c.vy;
    }
    if (ProbeCorner(c, zeroStep, stepY, kSideTop, kSideRight) == kSideTop) {
        c.vy = -c.vy;
    }
    c.y = stepY + c.y;

    // Horizontal pass at the new height; only the shortened step counts.
    zeroStep = 0.0f;
    ProbeCorner(c, stepX, zeroStep, kSideTop, kSideLeft);
    ProbeCorner(c, stepX, zeroStep, kSideTop, kSideRight);
    ProbeCorner(c, stepX, zeroStep, kSideBottom, kSideLeft);
    ProbeCorner(c, stepX, zeroStep, kSideBottom, kSideRight);
    c.x = stepX + c.x;

    const float hw = static_cast<float>(c.hitWidth) * 0.5f;
    const float hh = static_cast<float>(c.hitHeight) * 0.5f;
    const float groundY = hh + c.y + 1.0f;
    if (CellAt(c.x - hw, groundY) == kTileSolid || CellAt(c.x + hw, groundY) == kTileSolid) {
        c.jumpsLeft = 1;
    } else {
        c.jumpsLeft = 0;
    }
}
