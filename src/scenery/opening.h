// The scripted opening story.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct OpeningActor {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t visible = 0;
};

// The three pictures a drawn frame was given (slime, player 1, player 2;
// kNoHandle for none).
struct OpeningPictures {
    int32_t slime = kNoHandle;
    int32_t player1 = kNoHandle;
    int32_t player2 = kNoHandle;
};

// The scenery's whole state, with its program-start values; the menu
// backdrop reads wobbleAngle. A reset is the assignment of a fresh one.
struct OpeningScene {
    float ceilingY = 0.0f;
    float wobbleAngle = 0.0f;
    OpeningActor slime;
    float slimeVy = 0.0f;
    OpeningActor player1;
    OpeningActor player2;
    uint8_t textShown = 0;
    // What the last drawn frame showed, so tools and tests can see it.
    OpeningPictures lastPictures;
};

extern OpeningScene opening;

void ResetOpening();
int32_t StepOpening(int32_t f);  // 1 once the opening is over
void DrawOpening(int32_t slimeImage, int32_t player1Image, int32_t player2Image);
