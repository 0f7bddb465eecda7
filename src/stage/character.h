// The two player characters.
#pragma once

#include <cstdint>

enum CharacterPose : int32_t {
    kPoseIdle = 0,
    kPoseWalkLeft = 1,
    kPoseWalkRight = 2,
    kPoseAirborne = 3,
    kPoseCrushed = 4,
    kPoseDead = 5,
};

struct Character {
    int32_t deathFrames;
    int32_t playerNo;
    float x;
    float y;
    int32_t hitWidth;
    int32_t hitHeight;
    float scroll;
    int32_t leftHeld;
    int32_t rightHeld;
    int32_t jumpPressed;
    int32_t jumpsLeft;
    float vy;
    float vx;
    uint8_t crushed;
    uint8_t atGoal;
    int32_t animFrames;
    int32_t pose;
};

extern Character player1;
extern Character player2;

void UpdateCharacter(Character& c);
void CheckTouchedTiles(Character& c);
void CrushCharacter(Character& c);
