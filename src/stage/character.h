// The two player characters.
#pragma once

#include <cstdint>

#include "stage/stage.h"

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
    // The characterSheet picture this frame shows: chosen by the animation
    // step from pose and animFrames before it advances them, drawn by
    // DrawStage.
    int32_t picture;
};

extern Character player1;
extern Character player2;

// Each notes its jumps and crushes in the frame's events.
void UpdateCharacter(Character& c, StageEvents& events);
void CheckTouchedTiles(Character& c, StageEvents& events);
void CrushCharacter(Character& c, StageEvents& events);
// The animation step for one character (see AnimateCharacters).
void AnimateCharacter(Character& c);
