// The short sounds: the game-over jingle, the jump and the crush.
#include <algorithm>
#include <cmath>
#include <utility>

#include "score.h"
#include "tracks.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// How hard the squish drives its saturation: the level at which it
// starts to round is 1 / kDrive.
constexpr double kDrive = 6.0;

}  // namespace

// Three voices sliding down by semitones through dominant-seventh chords
// (C7, B7, Bb7) into G minor, at 90 BPM: the classic sound of losing, with a
// sigh in each note.
Track GameOverJingle() {
    ResetNoise(0x6A3E0FE7u);
    const Timeline timeline{117600, 0};  // a 4/4 bar at 90 BPM
    const int64_t frames = static_cast<int64_t>(3.3 * kSampleRate);
    Mix mix(frames);

    Instrument voice;
    voice.wave = Wave::Pulse;
    voice.duty = 0.5f;
    voice.attack = 0.01f;
    voice.decay = 0.3f;
    voice.sustain = 0.65f;
    voice.release = 0.45f;
    voice.gain = 0.14f;
    voice.cutoff = 2600.0f;
    voice.vibratoDepth = 0.3f;
    voice.vibratoRate = 5.0f;
    voice.vibratoDelay = 0.12f;
    voice.slideFrom = 0.6f;
    voice.slideTime = 0.08f;
    voice.send = 0.25f;
    voice.reverb = 0.7f;
    voice.staccato = 0.93f;

    Instrument top = voice;
    top.voice = "lead";
    top.duty = 0.25f;
    top.gain = 0.18f;
    top.pan = 0.15f;
    Instrument middle = voice;
    middle.voice = "middle";
    middle.pan = -0.5f;
    Instrument low = voice;
    low.voice = "low";
    low.pan = 0.5f;
    low.gain = 0.11f;
    Instrument bass;
    bass.voice = "bass";
    bass.wave = Wave::Triangle;
    bass.attack = 0.01f;
    bass.decay = 0.4f;
    bass.sustain = 0.7f;
    bass.release = 0.5f;
    bass.gain = 0.2f;
    bass.staccato = 0.93f;

    PlayNotes(mix, top, ParseMelody("Bb4:3 A4:3 Ab4:3 G4:7 |"), timeline);
    PlayNotes(mix, middle, ParseMelody("G4:3 F#4:3 F4:3 D4:7 |"), timeline);
    PlayNotes(mix, low, ParseMelody("E4:3 Eb4:3 D4:3 Bb3:7 |"), timeline);
    PlayNotes(mix, bass, ParseMelody("C3:3 B2:3 Bb2:3 G2:7 |"), timeline);
    PlayDrum(mix, Drum::LowTom, timeline.StepFrame(9), 0.35f);
    ApplyDelay(mix, 117600 * 3 / 16, 0.25f, 0.2f, 2500.0f);
    ApplyReverb(mix, 1.0, -15.0);

    Track track = TakeFrames(std::move(mix), frames);
    FadeOutEnd(track, kSampleRate / 10);
    return track;
}

// A springy "boing" well above the tunes' leads: a sine and its octave
// sweeping up an octave and a fifth from E6 in 60 ms, so that it is heard
// as a jump and never as a note of the music.
Track JumpSound() {
    const int64_t frames = static_cast<int64_t>(0.18 * kSampleRate);
    Mix mix(frames);
    Instrument spring;
    spring.wave = Wave::Sine;
    spring.attack = 0.002f;
    spring.decay = 0.05f;
    spring.sustain = 0.5f;
    spring.release = 0.08f;
    spring.gain = 0.5f;
    spring.slideFrom = 19.0f;
    spring.slideTime = 0.06f;
    const auto gate = static_cast<int64_t>(0.08 * kSampleRate);
    PlayTone(mix, spring, 0, gate, 95.0f, 1.0f);  // B6, reached from E5
    Instrument sparkle = spring;
    sparkle.wave = Wave::Triangle;
    sparkle.gain = 0.18f;
    sparkle.pan = 0.2f;
    PlayTone(mix, sparkle, 0, gate, 107.0f, 1.0f);  // the octave above
    Track track = TakeFrames(std::move(mix), frames);
    FadeOutEnd(track, kSampleRate / 100);
    return track;
}

// A wet squish: a thud whose pitch falls, a resonant filter sweeping down
// through noise, and a quick wobble that makes it squelch. A soft
// saturation rounds its peaks, so that it can sit loud over the music.
Track SquishSound() {
    ResetNoise(0x9C5A15B0u);
    const int64_t frames = static_cast<int64_t>(0.5 * kSampleRate);
    Track track;
    track.left.assign(static_cast<size_t>(frames), 0.0f);
    track.right.assign(static_cast<size_t>(frames), 0.0f);
    double thudPhase = 0.0;
    double low = 0.0, band = 0.0;  // state-variable filter
    double crunchLow = 0.0;
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.003);
        const double noise = NextNoise();

        const double thudHz = 40.0 + 160.0 * std::exp(-t / 0.05);
        thudPhase += thudHz / kSampleRate;
        const double thud = std::sin(kTwoPi * thudPhase) * std::exp(-t / 0.1);

        const double sweepHz = 250.0 + 1800.0 * std::exp(-t / 0.07);
        const double f = 2.0 * std::sin(3.141592653589793 * sweepHz / kSampleRate);
        const double damping = 0.25;  // a sharp resonance: the "gyu" in the squish
        const double high = noise - low - damping * band;
        band += f * high;
        low += f * band;
        const double wobble = 0.6 + 0.4 * std::sin(kTwoPi * (28.0 - 20.0 * t) * t);
        const double squelch = band * 1.3 * std::exp(-t / 0.17) * wobble;

        // Crunch: sparse clicks, thick at first and thinning out, like
        // something giving way under the weight.
        double crunch = 0.0;
        if (t < 0.25 && std::fabs(NextNoise()) > 0.985 + 0.06 * t)
            crunch = NextNoise();
        crunchLow += 0.35 * (crunch - crunchLow);

        double value = attack * (0.7 * thud + squelch + 3.0 * crunchLow * std::exp(-t / 0.08));
        value = std::tanh(kDrive * value) / kDrive;
        const int64_t toEnd = frames - i;
        if (toEnd < 2205)
            value *= static_cast<double>(toEnd) / 2205.0;
        // A touch wider on one side than the other, like a splat.
        track.left[static_cast<size_t>(i)] = static_cast<float>(value * 0.78);
        track.right[static_cast<size_t>(i)] = static_cast<float>(value * 0.68);
    }
    return track;
}
