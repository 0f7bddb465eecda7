// The characters' animation: which picture of the character sheet each one
// shows, the animation counters, and the turn from Crushed to Dead.
#include "stage/character.h"
#include "stage/stage.h"

namespace {

// Each pose has a row of eight pictures: four for player 1, then four for
// player 2, each shown for 16 frames.
constexpr int32_t kFramesPerPicture = 16;
constexpr int32_t kPicturesPerPose = 4;
constexpr int32_t kPicturesPerRow = 8;
constexpr int32_t kSecondPlayerOffset = 4;
// The Crushed row stops on its last picture and holds it for 30 frames
// before the character is Dead.
constexpr int32_t kLastCrushedPicture = 3;
constexpr int32_t kCrushedHoldFrames = 30;

}  // namespace

void AnimateCharacter(Character& c) {
    const int32_t frame = (c.animFrames / kFramesPerPicture) % kPicturesPerPose;
    c.picture = c.pose * kPicturesPerRow + frame;
    if (c.playerNo != 1) {
        c.picture += kSecondPlayerOffset;
    }

    if (c.pose == kPoseCrushed) {
        if (frame == kLastCrushedPicture) {
            c.deathFrames = c.deathFrames + 1;  // animFrames is held
        } else {
            c.animFrames = c.animFrames + 1;
        }
        if (c.deathFrames >= kCrushedHoldFrames) {
            c.pose = kPoseDead;
        }
    } else {
        c.animFrames = c.animFrames + 1;
    }
}

// Player 1 first, then player 2, as they are drawn.
void AnimateCharacters() {
    AnimateCharacter(stage.player1);
    AnimateCharacter(stage.player2);
}
