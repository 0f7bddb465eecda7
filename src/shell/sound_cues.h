// Sound effects requested by the stage, and the music that follows the scene.
#pragma once

#include <cstdint>

struct SoundRequests {
    int32_t jumpRequest;
    int32_t crushRequest;
};

extern SoundRequests soundRequests;
extern int32_t lastMusic;  // sound handle chosen in the previous frame
extern uint8_t musicArmed;

void PlayRequestedSounds();
void UpdateMusic();
void ResetSoundCues();
