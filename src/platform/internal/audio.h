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
extern void (*gSoundEventHook)(const char* event, const char* path, int mode, void* user);
extern void* gSoundEventUser;

// Sound handles: loading state for IsStillLoading, and a full reset.
int SoundStillLoading(int handle);
void AudioReset();

// ---- Inside the sound module -----------------------------------------------
#include <string>
#include <vector>

// Reads an Ogg Vorbis or MP3 file (told apart by its first bytes) into
// interleaved stereo int16 at kMixRate. False, with a one-line reason in
// error, when the file is missing or cannot be decoded.
bool DecodeSoundFile(const char* path, std::vector<int16_t>& pcm, std::string& error);
// Converts interleaved int16 of any rate and channel count to kMixRate
// stereo with SDL's converter (needs no SDL_Init). False on failure.
bool ConvertToMixFormat(const int16_t* samples, int64_t frames, int channels, int rate,
                        std::vector<int16_t>& pcm);

// Registers already decoded kMixRate stereo PCM as a loaded sound; its
// handle behaves like one from LoadSoundMemBase. For tests and tools.
int SoundFromPcm(const char* name, const int16_t* frames, int64_t frameCount);

// The amplitude factor of a SetSoundVolume value, as a 16.16 fixed-point
// number (255 gives exactly 65536, 0 gives 0).
int32_t SoundVolumeGain(int volume);
