// Sound effects requested by the stage, and the music that follows the scene.
#include "shell/sound_cues.h"

#include "platform/platform.h"
#include "assets/assets.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"
#include "shell/shell_state.h"

// The handle 0 names no sound: the Loading scene's "no music".
constexpr int32_t kNoMusic = 0;

// A request is a flag, not a count: several in one frame play once.
static void PlayRequest(int32_t& request, int32_t sound) {
    if (request == 1) {
        StartSound(sound, kPlayOnce, 1);
        request = 0;
    }
}

void RequestStageSounds(const StageEvents& events) {
    if (events.jumps > 0)
        shell.soundRequests.jumpRequest = 1;
    if (events.crushes > 0)
        shell.soundRequests.crushRequest = 1;
}

void PlayRequestedSounds() {
    PlayRequest(shell.soundRequests.jumpRequest, assets.jumpSound);
    PlayRequest(shell.soundRequests.crushRequest, assets.crushSound);
}

struct MusicChoice {
    int32_t track;
    int mode;
};

static MusicChoice ChooseMusic(int32_t scene) {
    switch (scene) {
        case kSceneTitle:
        case kSceneOpening:
        case kSceneResults:
        case kSceneLevelSelect:
            return {assets.openingMusic, kPlayLoop};
        case kScenePlaying:
            return {assets.stageMusic, kPlayLoop};
        case kSceneGameOver:
            return {assets.gameOverMusic, kPlayOnce};
        case kSceneEnding:
            return {assets.endingMusic, kPlayOnce};
        default:
            return {kNoMusic, kPlayOnce};
    }
}

// Starts the scene's track when it is not playing and may be (re)started,
// and stops the previous track when the choice changed. The game-over and
// ending tracks disarm themselves when they start, so they play once per
// visit; looping tracks stay armed and restart if found silent.
void UpdateMusic() {
    MusicChoice choice = ChooseMusic(shell.currentScene);
    bool changed = choice.track != shell.lastMusic;
    if (changed)
        shell.musicArmed = 1;
    if (IsSoundPlaying(choice.track) == 0 && shell.musicArmed) {
        StartSound(choice.track, choice.mode, 1);
        if (shell.currentScene == kSceneGameOver || shell.currentScene == kSceneEnding)
            shell.musicArmed = 0;
    }
    if (changed)
        HaltSound(shell.lastMusic);  // after the start: the new track begins first
    shell.lastMusic = choice.track;
}
