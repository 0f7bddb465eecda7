// The two player characters.
#pragma once

#include <cstdint>

struct StageEvents;

enum CharacterPose : int32_t {
    kPoseIdle = 0,
    kPoseWalkLeft = 1,
    kPoseWalkRight = 2,
    kPoseAirborne = 3,
    kPoseCrushed = 4,
    kPoseDead = 5,
};

// All zero at program start; stage setup puts each in its starting state.
struct Character {
    int32_t deathFrames = 0;
    int32_t playerNo = 0;
    float x = 0.0f;
    float y = 0.0f;
    int32_t hitWidth = 0;
    int32_t hitHeight = 0;
    float scroll = 0.0f;
    int32_t leftHeld = 0;
    int32_t rightHeld = 0;
    int32_t jumpPressed = 0;
    int32_t jumpsLeft = 0;
    float vy = 0.0f;
    float vx = 0.0f;
    uint8_t crushed = 0;
    uint8_t atGoal = 0;
    int32_t animFrames = 0;
    CharacterPose pose = kPoseIdle;
    // The characterSheet picture this frame shows: chosen by the animation
    // step from pose and animFrames before it advances them, drawn by
    // DrawStage.
    int32_t picture = 0;
};

// Each notes its jumps and crushes in the frame's events.
void UpdateCharacter(Character& c, StageEvents& events);
void CheckTouchedTiles(Character& c, StageEvents& events);
void CrushCharacter(Character& c, StageEvents& events);
// The animation step for one character (see AnimateCharacters).
void AnimateCharacter(Character& c);
