// Sound effects requested by the stage, and the music that follows the scene.
#pragma once

#include <cstdint>

#include "stage/stage.h"

struct SoundRequests {
    int32_t jumpRequest;
    int32_t crushRequest;
};

extern SoundRequests soundRequests;
extern int32_t lastMusic;  // sound handle chosen in the previous frame
extern uint8_t musicArmed;

// A stage frame's jumps and crushes become requests, played at the end of
// the same frame.
void RequestStageSounds(const StageEvents& events);
void PlayRequestedSounds();
void UpdateMusic();
void ResetSoundCues();
