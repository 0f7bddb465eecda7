// A stage as a whole: setup and one frame of update.
#include "stage/stage.h"

#include "stage/character.h"
#include "stage/tile_map.h"

StageState stage;

namespace {

constexpr float kScrollPerFrame = 0.5f;
constexpr float kViewHeight = 480.0f;
// The view shows 15 whole rows; the scroll stops when its bottom edge
// meets the map's.
constexpr uint32_t kViewRows = 15;

const char* const kLevelMapNames[3] = {"easy.fmf", "middle.fmf", "hardest.fmf"};

Character SetUpCharacter(int32_t playerNo, float x) {
    Character c = {};
    c.deathFrames = 0;
    c.playerNo = playerNo;
    c.x = x;
    c.y = 20.0f;
    c.hitWidth = 2;
    c.hitHeight = 2;
    c.jumpsLeft = 1;
    c.vy = 0.0f;
    c.vx = 0.0f;
    c.crushed = 0;
    c.atGoal = 0;
    c.animFrames = 0;
    c.pose = kPoseIdle;
    return c;
}

// The frame's input goes into the character, with the scroll it is drawn
// against.
void FeedInput(Character& c, const PlayerInput& input, bool jump) {
    c.leftHeld = input.left ? 1 : 0;
    c.rightHeld = input.right ? 1 : 0;
    c.jumpPressed = jump ? 1 : 0;
    c.scroll = stage.scroll;
}

// The centre above the top of the view or below its bottom; the scroll
// is the one from before this frame's advance. Both edges are safe.
void CrushOutsideView(Character& c, StageEvents& events) {
    const float d = c.y - stage.scroll;
    if (d < 0.0f || d > kViewHeight) {
        CrushCharacter(c, events);
    }
}

// (height - 15) x 32 as the signed 32-bit number the game has always used.
// height is unsigned and may be anything a file says: the product is made
// in unsigned arithmetic, where wrapping is defined, and taken modulo 2^32
// into int32, which gives the two's-complement result without overflow.
float ScrollLimit() {
    const uint32_t wrapped = (tileMap.height - kViewRows) * 32u;
    return static_cast<float>(static_cast<int32_t>(wrapped));
}

}  // namespace

void SetupStage(int32_t level) {
    stage.scroll = 0.0f;
    stage.stageStopped = 0;
    if (level < 1 || level > 3) {
        return;
    }
    stage.player1 = SetUpCharacter(1, 48.0f);
    stage.player2 = SetUpCharacter(2, 592.0f);
    LoadLevelMap(kLevelMapNames[level - 1]);
}

StageEvents UpdateStage(const StageInput& input) {
    StageEvents events;
    const bool running = stage.stageStopped == 0;
    if (running) {
        FeedInput(stage.player1, input.player1, input.jump);
        FeedInput(stage.player2, input.player2, input.jump);
        UpdateCharacter(stage.player1, events);
        UpdateCharacter(stage.player2, events);
        CrushOutsideView(stage.player1, events);
        CrushOutsideView(stage.player2, events);
    }
    if (running) {
        stage.scroll = stage.scroll + kScrollPerFrame;
    }
    // Also while stopped: a map shorter than the view holds the scroll at
    // its negative limit from the first frame on.
    const float limit = ScrollLimit();
    if (stage.scroll > limit) {
        stage.scroll = limit;
    }
    // After the scroll and before the outcome, so that a character whose
    // Crushed animation ends here loses the stage in this frame.
    AnimateCharacters();
    if (stage.player1.crushed == 1 || stage.player2.crushed == 1) {
        stage.stageStopped = 1;
    }
    if (stage.player1.pose == kPoseDead || stage.player2.pose == kPoseDead) {
        events.outcome = kOutcomeLost;
    } else if (stage.player1.atGoal && stage.player2.atGoal) {
        events.outcome = kOutcomeCleared;
    }
    return events;
}
