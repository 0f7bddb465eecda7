// Moving a character against the Solid cells of the map.
#pragma once

#include <cstdint>

#include "stage/character.h"

enum ProbeSide : int32_t {
    kSideTop = 0,
    kSideBottom = 1,
    kSideLeft = 2,
    kSideRight = 3,
    kSideNoHit = 4,
};

int32_t ProbeCorner(const Character& c, float& stepX, float& stepY, int32_t verticalSide,
                    int32_t horizontalSide);
void MoveCharacter(Character& c, float vx, float vy);
