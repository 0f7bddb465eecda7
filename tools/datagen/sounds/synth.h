// A small synthesizer for the game's music and sounds: band-limited
// oscillators with envelopes, noise drums, a ping-pong delay and a room
// reverb, all rendered in float into stereo buffers. Every random number comes from a
// fixed-seed generator, so the same score always gives the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

// A stereo float buffer, plus the sends that feed the delay and the reverb.
// Its buffers come cleared from a store of spare ones and go back to it
// when the mix is done with: a tune is rendered once more for each of its
// voices, and clearing used memory costs far less than fresh pages.
struct Mix {
    std::vector<float> left, right;
    std::vector<float> sendLeft, sendRight;
    std::vector<float> reverbSend;  // mono: the room takes one input
    explicit Mix(int64_t frames);
    ~Mix();
    Mix(const Mix&) = delete;
    Mix& operator=(const Mix&) = delete;
    int64_t Frames() const { return static_cast<int64_t>(left.size()); }
};

// Gives a buffer to the store that mixes take theirs from: a track's, say,
// once it has been measured.
void KeepSpareBuffer(std::vector<float>&& buffer);

enum class Wave { Pulse, Triangle, Saw, Sine, Noise };

struct Instrument {
    const char* voice = "";  // the part it plays in its tune ("lead", "bass", ...)
    Wave wave = Wave::Pulse;
    float duty = 0.5f;      // pulse width, 0..1
    float attack = 0.005f;  // seconds
    float decay = 0.12f;    // seconds, time constant towards sustain
    float sustain = 0.7f;   // level, 0..1
    float release = 0.08f;  // seconds
    float gain = 0.25f;
    float pan = 0.0f;            // -1 left .. +1 right
    float cutoff = 0.0f;         // one-pole low-pass in Hz; 0 leaves it open
    float vibratoDepth = 0.0f;   // semitones
    float vibratoRate = 5.5f;    // Hz
    float vibratoDelay = 0.25f;  // seconds before the vibrato fades in
    float detuneCents = 0.0f;    // a second oscillator this far apart; 0 none
    float spread = 0.0f;         // the detuned pair panned this far apart each way
    float send = 0.0f;           // share sent to the delay
    float reverb = 0.0f;         // share sent to the reverb
    float slideFrom = 0.0f;      // semitones below the note its pitch starts at
    float slideTime = 0.0f;      // seconds the slide takes
    float staccato = 0.9f;       // share of a note's length that the key is held
};

// A note of a score. Steps are sixteenth notes; pitch is a MIDI number.
struct Note {
    int64_t step;
    int64_t length;
    float pitch;
    float velocity;
};

// Where the steps of a score fall: a bar of 16 steps lasts barFrames
// frames and step 0 starts at frame origin. Bars are whole frames long,
// steps need not be, so each step is placed by rounding down from its bar.
struct Timeline {
    int64_t barFrames;
    int64_t origin = 0;
    int64_t StepFrame(int64_t step) const { return origin + step * barFrames / 16; }
};

// Restarts the noise generator, so a track does not depend on what was
// rendered before it.
void ResetNoise(uint32_t seed);
// A noise value in [-1, 1).
float NextNoise();

float PitchToHz(float pitch);

// Renders the notes with the instrument and adds them into the mix.
void PlayNotes(Mix& mix, const Instrument& instrument, const std::vector<Note>& notes,
               const Timeline& timeline);

// Renders one note starting at the frame, lasting gateFrames before its
// release, and adds it into the mix.
void PlayTone(Mix& mix, const Instrument& instrument, int64_t frame, int64_t gateFrames,
              float pitch, float velocity);

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Crash, Tom, LowTom, Shaker };
// The whole kit is one voice.
constexpr const char* kDrumVoice = "drums";
void PlayDrum(Mix& mix, Drum drum, int64_t frame, float velocity);

// Plays only the named voice from now on ("" plays them all again), to
// hear or measure one part of a tune on its own. The other voices add
// nothing, but still draw their noise, so the voice comes out exactly as
// it sounds in the whole tune; its delay and reverb sends stay with it.
void SoloVoice(const std::string& voice);
// The voices played since the last call to ForgetVoices, each once, in the
// order they first played (soloed or not).
const std::vector<std::string>& PlayedVoices();
void ForgetVoices();

// Runs the send buffers through a ping-pong delay with a damped feedback
// path and adds the echoes into the mix.
void ApplyDelay(Mix& mix, int64_t delayFrames, float feedback, float wet, float dampingHz);

// Runs the reverb send through a small room (parallel damped combs into
// all-passes, a slightly different set for each side, so the tail is wide)
// that decays by 60 dB in decaySeconds, and adds it wetDb under the send.
void ApplyReverb(Mix& mix, double decaySeconds, double wetDb);
