// The two player characters: input to speeds and pose, gravity, the move,
// and the cells they touch.
#include "stage/character.h"

#include "stage/collision.h"
#include "stage/stage.h"
#include "stage/tile_map.h"

namespace {

constexpr float kWalkSpeed = 5.0f;
constexpr float kJumpSpeed = -4.5f;
constexpr float kGravity = 0.2f;
constexpr float kFallCap = 4.0f;

bool IsDeadly(int32_t value) { return value >= kTileDeadlyFirst && value <= kTileDeadlyLast; }

}  // namespace

void UpdateCharacter(Character& c, StageEvents& events) {
    bool walkKeySeen = false;
    c.vx = 0.0f;
    if (c.rightHeld > 0) {
        c.vx = kWalkSpeed;
        c.pose = kPoseWalkRight;
        walkKeySeen = true;
    }
    // Tested after right: with both keys held the character walks left.
    if (c.leftHeld > 0) {
        c.vx = -kWalkSpeed;
        c.pose = kPoseWalkLeft;
        walkKeySeen = true;
    }
    if (c.jumpsLeft > 0 && c.jumpPressed > 0) {
        c.jumpsLeft = c.jumpsLeft - 1;
        c.vy = kJumpSpeed;
        events.jumps = events.jumps + 1;
    }
    // jumpsLeft is still the last move's ground test (less this jump), so
    // the pose trails the ground by a frame.
    if (c.jumpsLeft == 0) {
        c.pose = kPoseAirborne;
    } else if (!walkKeySeen) {
        c.pose = kPoseIdle;
    }
    if (c.crushed) {
        c.pose = kPoseCrushed;
    }
    c.vy = c.vy + kGravity;
    if (c.vy >= kFallCap) {
        c.vy = kFallCap;
    }
    MoveCharacter(c, c.vx, c.vy);
    CheckTouchedTiles(c, events);
}

void CheckTouchedTiles(Character& c, StageEvents& events) {
    const float hw = static_cast<float>(c.hitWidth) * 0.5f;
    const float hh = static_cast<float>(c.hitHeight) * 0.5f;
    // The +1 puts the bottom points a pixel under the feet and the upper
    // ones at the centre height: a Deadly cell that only grazes the top
    // pixel row of the hit box does not kill.
    const int32_t values[4] = {
        CellAt(c.x - hw, c.y + hh + 1.0f),
        CellAt(c.x + hw, c.y + hh + 1.0f),
        CellAt(c.x - hw, c.y - hh + 1.0f),
        CellAt(c.x + hw, c.y - hh + 1.0f),
    };
    bool deadly = false;
    bool goal = false;
    for (int32_t value : values) {
        deadly = deadly || IsDeadly(value);
        goal = goal || value == kTileGoal;
    }
    if (deadly) {
        CrushCharacter(c, events);
    }
    if (goal) {
        c.atGoal = 1;
    }
}

void CrushCharacter(Character& c, StageEvents& events) {
    c.crushed = 1;
    events.crushes = events.crushes + 1;
    // Written at every crush: with several in one frame the last one tells
    // which game-over picture to show.
    stage.firstCharacterCrushed = c.playerNo == 1 ? 1 : 0;
    c.pose = kPoseCrushed;
    c.animFrames = 0;
}
