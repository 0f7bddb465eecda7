// Sound effects requested by the stage, and the music that follows the scene.
#pragma once

#include <cstdint>

#include "stage/stage.h"

// One-shot flags, set for the stage's jumps and crushes and cleared when
// played.
struct SoundRequests {
    int32_t jumpRequest = 0;
    int32_t crushRequest = 0;
};

// A stage frame's jumps and crushes become requests, played at the end of
// the same frame.
void RequestStageSounds(const StageEvents& events);
void PlayRequestedSounds();
void UpdateMusic();
