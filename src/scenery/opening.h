// The scripted opening story.
#pragma once

#include <cstdint>

struct OpeningActor {
    float x;
    float y;
    uint8_t visible;
};

struct OpeningScene {
    float ceilingY;
    float wobbleAngle;
    OpeningActor slime;
    float slimeVy;
    OpeningActor player1;
    OpeningActor player2;
    uint8_t textShown;
};

extern OpeningScene opening;

// The three pictures the last drawn frame was given (slime, player 1,
// player 2; -1 for none), kept so tools and tests can see what was shown.
struct OpeningPictures {
    int32_t slime;
    int32_t player1;
    int32_t player2;
};
extern OpeningPictures lastOpeningPictures;

void ResetOpening();
int32_t StepOpening(int32_t f);  // 1 once the opening is over
void DrawOpening(int32_t slimeImage, int32_t player1Image, int32_t player2Image);
void ResetOpeningState();  // all zero, as at program start
