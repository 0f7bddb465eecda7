// The sound mixer, shared by both platforms. The SDL platform's audio
// callback pulls from it; the headless platform advances it with its
// virtual clock (and the SDL platform by the wall clock when there is no
// audio device), so a sound plays for its length either way.
#pragma once

#include <cstdint>

constexpr int kMixRate = 44100;  // frames per second, stereo int16

// Mixes `frames` stereo frames into out (interleaved L R), or advances the
// mixer by that many frames without output when out is null. Thread safe.
void MixerRender(int16_t* out, int frames);

// Hook for the headless platform's sound log.
extern void (*gSoundEventHook)(const char* event, const char* path, int mode,
                               void* user);
extern void* gSoundEventUser;

// Sound handles: loading state for IsStillLoading, and a full reset.
int SoundStillLoading(int handle);
void AudioReset();
