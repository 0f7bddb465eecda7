#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

constexpr double kTwoPi = 6.283185307179586;

uint32_t noiseState = 0x2545F491u;

std::string soloVoice;  // empty: every voice plays
std::vector<std::string> playedVoices;

// Buffers for the next mix, at most a mix's worth.
constexpr size_t kSpareBuffers = 5;
std::vector<std::vector<float>> spareBuffers;

std::vector<float> ClearedBuffer(int64_t frames) {
    std::vector<float> buffer;
    if (!spareBuffers.empty()) {
        buffer = std::move(spareBuffers.back());
        spareBuffers.pop_back();
    }
    buffer.resize(static_cast<size_t>(frames));
    std::memset(buffer.data(), 0, buffer.size() * sizeof(float));  // 0.0f is all bits zero
    return buffer;
}

// Notes the voice as played; true if it is heard under the solo.
bool Heard(const char* voice) {
    if (std::find(playedVoices.begin(), playedVoices.end(), voice) == playedVoices.end())
        playedVoices.emplace_back(voice);
    return soloVoice.empty() || soloVoice == voice;
}

// The correction that removes the alias of a step in a naive waveform:
// t is the phase in [0, 1), dt the phase advanced per sample.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
        case Wave::Pulse: {
            double value = phase < duty ? 1.0 : -1.0;
            value += PolyBlep(phase, dt);
            double shifted = phase + 1.0 - duty;
            if (shifted >= 1.0)
                shifted -= 1.0;
            value -= PolyBlep(shifted, dt);
            // A narrow pulse sits off centre; take its mean away so that notes
            // do not thump.
            return value - (2.0 * duty - 1.0);
        }
        case Wave::Triangle:
            return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Noise:
            return NextNoise();
    }
    return 0.0;
}

void PanGains(float pan, float& left, float& right) {
    // Equal power: the centre is 3 dB down on each side.
    double angle = (static_cast<double>(pan) + 1.0) * 0.25 * 3.141592653589793;
    left = static_cast<float>(std::cos(angle));
    right = static_cast<float>(std::sin(angle));
}

// One-pole low-pass coefficient for a cutoff in Hz.
double LowPassCoefficient(double hz) { return 1.0 - std::exp(-kTwoPi * hz / kSampleRate); }

struct Sends {
    float delay = 0.0f;
    float reverb = 0.0f;
};

// Where a sound adds its samples: the mix's buffers, looked up once a
// sound rather than once a sample.
struct MixSamples {
    float* left;
    float* right;
    float* sendLeft;
    float* sendRight;
    float* reverbSend;
    int64_t frames;
    explicit MixSamples(Mix& mix)
        : left(mix.left.data()),
          right(mix.right.data()),
          sendLeft(mix.sendLeft.data()),
          sendRight(mix.sendRight.data()),
          reverbSend(mix.reverbSend.data()),
          frames(mix.Frames()) {}

    // A voice that is not heard keeps its place in the noise but adds
    // nothing.
    void Add(bool heard, int64_t frame, float value, float leftGain, float rightGain, Sends sends) {
        if (!heard || frame < 0 || frame >= frames)
            return;
        const auto i = static_cast<size_t>(frame);
        left[i] += value * leftGain;
        right[i] += value * rightGain;
        if (sends.delay > 0.0f) {
            sendLeft[i] += value * leftGain * sends.delay;
            sendRight[i] += value * rightGain * sends.delay;
        }
        if (sends.reverb > 0.0f)
            reverbSend[i] += value * sends.reverb;
    }
};

}  // namespace

Mix::Mix(int64_t frames)
    : left(ClearedBuffer(frames)),
      right(ClearedBuffer(frames)),
      sendLeft(ClearedBuffer(frames)),
      sendRight(ClearedBuffer(frames)),
      reverbSend(ClearedBuffer(frames)) {}

Mix::~Mix() {
    for (std::vector<float>* buffer : {&left, &right, &sendLeft, &sendRight, &reverbSend})
        KeepSpareBuffer(std::move(*buffer));
}

void KeepSpareBuffer(std::vector<float>&& buffer) {
    if (buffer.capacity() > 0 && spareBuffers.size() < kSpareBuffers)
        spareBuffers.push_back(std::move(buffer));
}

void SoloVoice(const std::string& voice) { soloVoice = voice; }

const std::vector<std::string>& PlayedVoices() { return playedVoices; }

void ForgetVoices() { playedVoices.clear(); }

void ResetNoise(uint32_t seed) { noiseState = seed ? seed : 0x2545F491u; }

float NextNoise() {
    // xorshift32
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return static_cast<float>(static_cast<double>(noiseState) / 2147483648.0 - 1.0);
}

float PitchToHz(float pitch) {
    return static_cast<float>(440.0 * std::pow(2.0, (pitch - 69.0) / 12.0));
}

void PlayTone(Mix& mix, const Instrument& in, int64_t frame, int64_t gateFrames, float pitch,
              float velocity) {
    const bool heard = Heard(in.voice);
    if (!heard && in.wave != Wave::Noise)
        return;  // it draws no noise, so skipping it changes nothing else
    const double rate = kSampleRate;
    const int64_t attackFrames = std::max<int64_t>(1, std::llround(in.attack * rate));
    const int64_t releaseFrames = std::max<int64_t>(1, std::llround(in.release * rate));
    const int64_t total = gateFrames + releaseFrames;
    const double baseHz = PitchToHz(pitch);
    const double detune = std::pow(2.0, in.detuneCents / 1200.0);
    const double lowPass = in.cutoff > 0.0f ? LowPassCoefficient(in.cutoff) : 1.0;
    float leftGain, rightGain;
    PanGains(in.pan, leftGain, rightGain);
    // A spread pair: the first oscillator to one side, the second to the
    // other, each with its own filter.
    const bool spread = in.detuneCents != 0.0f && in.spread > 0.0f;
    float leftGain2 = leftGain, rightGain2 = rightGain;
    if (spread) {
        PanGains(std::max(-1.0f, in.pan - in.spread), leftGain, rightGain);
        PanGains(std::min(1.0f, in.pan + in.spread), leftGain2, rightGain2);
    }
    const float amplitude = in.gain * velocity;
    const Sends sends{in.send, in.reverb};
    MixSamples samples(mix);

    double phase = 0.0, phase2 = 0.37;  // apart, so the pair does not start in step
    double filtered = 0.0, filtered2 = 0.0;
    double level = 0.0, levelAtGate = 0.0;
    // The decay falls towards the sustain level by a constant factor a frame.
    const double decayStep = std::exp(-1.0 / (rate * std::max(1e-4f, in.decay)));
    double decaying = 1.0;
    // Pitch moves slowly (vibrato, slides), so it is worked out every few
    // frames rather than at each one.
    constexpr int64_t kControlFrames = 16;
    double dt = 0.0, dt2 = 0.0;
    for (int64_t i = 0; i < total; ++i) {
        // Envelope: a straight attack from silence, a decay towards the
        // sustain level, and a release that ends exactly at zero.
        if (i < gateFrames) {
            if (i < attackFrames) {
                level = static_cast<double>(i) / static_cast<double>(attackFrames);
            } else {
                level = in.sustain + (1.0 - in.sustain) * decaying;
                decaying *= decayStep;
            }
            levelAtGate = level;
        } else {
            double left =
                1.0 - static_cast<double>(i - gateFrames) / static_cast<double>(releaseFrames);
            level = levelAtGate * left * left;
        }

        if (i % kControlFrames == 0) {
            const double t = static_cast<double>(i) / rate;
            double semitones = 0.0;
            if (in.vibratoDepth > 0.0f && t > in.vibratoDelay) {
                double fadeIn = std::min(1.0, (t - in.vibratoDelay) / 0.3);
                semitones += in.vibratoDepth * fadeIn *
                             std::sin(kTwoPi * in.vibratoRate * (t - in.vibratoDelay));
            }
            if (in.slideTime > 0.0f && t < in.slideTime) {
                double left = 1.0 - t / in.slideTime;
                semitones -= in.slideFrom * left * left;
            }
            const double hz = semitones != 0.0 ? baseHz * std::exp2(semitones / 12.0) : baseHz;
            dt = std::min(0.5, hz / rate);
            dt2 = std::min(0.5, hz * detune / rate);
        }
        double value = Oscillator(in.wave, phase, dt, in.duty);
        double value2 = 0.0;
        if (in.detuneCents != 0.0f) {
            value2 = Oscillator(in.wave, phase2, dt2, in.duty);
            if (!spread) {
                value = 0.5 * (value + value2);
            } else {
                value *= 0.5;
                value2 *= 0.5;
            }
            phase2 += dt2;
            if (phase2 >= 1.0)
                phase2 -= 1.0;
        }
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        filtered += lowPass * (value - filtered);
        samples.Add(heard, frame + i, static_cast<float>(filtered * level * amplitude), leftGain,
                    rightGain, sends);
        if (spread) {
            filtered2 += lowPass * (value2 - filtered2);
            samples.Add(heard, frame + i, static_cast<float>(filtered2 * level * amplitude),
                        leftGain2, rightGain2, sends);
        }
    }
}

void PlayNotes(Mix& mix, const Instrument& in, const std::vector<Note>& notes,
               const Timeline& timeline) {
    for (const Note& note : notes) {
        const int64_t start = timeline.StepFrame(note.step);
        const int64_t end = timeline.StepFrame(note.step + note.length);
        const int64_t gate =
            std::max<int64_t>(1, std::llround(static_cast<double>(end - start) * in.staccato));
        PlayTone(mix, in, start, gate, note.pitch, note.velocity);
    }
}

void PlayDrum(Mix& mix, Drum drum, int64_t frame, float velocity) {
    const bool heard = Heard(kDrumVoice);
    const double rate = kSampleRate;
    double seconds = 0.3;
    float pan = 0.0f;
    Sends sends;  // the kit sits in the room, the snare and toms most of all
    switch (drum) {
        case Drum::Kick:
            seconds = 0.45;
            sends.reverb = 0.15f;
            break;
        case Drum::Snare:
            seconds = 0.35;
            pan = 0.05f;
            sends.reverb = 0.8f;
            break;
        case Drum::ClosedHat:
            seconds = 0.09;
            pan = 0.3f;
            sends.reverb = 0.3f;
            break;
        case Drum::OpenHat:
            seconds = 0.45;
            pan = 0.3f;
            sends.reverb = 0.3f;
            break;
        case Drum::Crash:
            seconds = 2.2;
            pan = -0.3f;
            sends.reverb = 0.4f;
            break;
        case Drum::Tom:
            seconds = 0.4;
            pan = -0.3f;
            sends.reverb = 0.6f;
            break;
        case Drum::LowTom:
            seconds = 0.5;
            pan = 0.3f;
            sends.reverb = 0.6f;
            break;
        case Drum::Shaker:
            seconds = 0.07;
            pan = -0.4f;
            sends.reverb = 0.3f;
            break;
    }
    float leftGain, rightGain;
    PanGains(pan, leftGain, rightGain);
    const int64_t total = std::llround(seconds * rate);
    if (!heard) {
        // Keep its place in the noise: one value a frame, as below.
        for (int64_t i = 0; i < total; ++i)
            NextNoise();
        return;
    }
    const int64_t rampFrames = 44;  // one millisecond from silence
    MixSamples samples(mix);
    double phase = 0.0;
    double low = 0.0, low2 = 0.0;
    for (int64_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double noise = NextNoise();
        double value = 0.0;
        switch (drum) {
            case Drum::Kick: {
                const double hz = 46.0 + 120.0 * std::exp(-t / 0.028);
                phase += hz / rate;
                low += LowPassCoefficient(3000.0) * (noise - low);
                value = std::sin(kTwoPi * phase) * std::exp(-t / 0.16) +
                        0.35 * low * std::exp(-t / 0.004);
                break;
            }
            case Drum::Snare: {
                phase += (180.0 + 40.0 * std::exp(-t / 0.01)) / rate;
                low += LowPassCoefficient(7000.0) * (noise - low);
                low2 += LowPassCoefficient(900.0) * (low - low2);
                const double bright = low - low2;  // a band of the noise
                value = 0.55 * std::sin(kTwoPi * phase) * std::exp(-t / 0.045) +
                        1.1 * bright * std::exp(-t / 0.09);
                break;
            }
            case Drum::ClosedHat:
            case Drum::OpenHat:
            case Drum::Crash:
            case Drum::Shaker: {
                const double cutoff = drum == Drum::Shaker ? 3500.0 : 6500.0;
                low += LowPassCoefficient(cutoff) * (noise - low);
                const double high = noise - low;
                const double decay = drum == Drum::ClosedHat ? 0.022
                                     : drum == Drum::OpenHat ? 0.13
                                     : drum == Drum::Shaker  ? 0.02
                                                             : 0.55;
                value = high * std::exp(-t / decay);
                if (drum == Drum::Crash)
                    value *= 0.9 + 0.1 * std::sin(kTwoPi * 7.0 * t);
                break;
            }
            case Drum::Tom:
            case Drum::LowTom: {
                const double base = drum == Drum::Tom ? 150.0 : 100.0;
                phase += (base + base * 0.6 * std::exp(-t / 0.04)) / rate;
                value = std::sin(kTwoPi * phase) * std::exp(-t / 0.14);
                break;
            }
        }
        if (i < rampFrames)
            value *= static_cast<double>(i) / rampFrames;
        // Fade the last few milliseconds so the end is silent, not cut.
        const int64_t toEnd = total - i;
        if (toEnd < 441)
            value *= static_cast<double>(toEnd) / 441.0;
        samples.Add(heard, frame + i, static_cast<float>(value * velocity), leftGain, rightGain,
                    sends);
    }
}

void ApplyDelay(Mix& mix, int64_t delayFrames, float feedback, float wet, float dampingHz) {
    if (delayFrames <= 0)
        return;
    std::vector<float> lineLeft(static_cast<size_t>(delayFrames), 0.0f);
    std::vector<float> lineRight(static_cast<size_t>(delayFrames), 0.0f);
    float* left = lineLeft.data();
    float* right = lineRight.data();
    const MixSamples samples(mix);
    const double damp = LowPassCoefficient(dampingHz);
    double dampedLeft = 0.0, dampedRight = 0.0;
    size_t at = 0;
    for (int64_t i = 0; i < samples.frames; ++i) {
        const float outLeft = left[at];
        const float outRight = right[at];
        dampedLeft += damp * (outLeft - dampedLeft);
        dampedRight += damp * (outRight - dampedRight);
        // Ping-pong: the input enters on the left, each echo crosses sides.
        left[at] = 0.5f * (samples.sendLeft[i] + samples.sendRight[i]) +
                   feedback * static_cast<float>(dampedRight);
        right[at] = feedback * static_cast<float>(dampedLeft);
        // Each echo leans to its side rather than sitting hard on it.
        constexpr float kCross = 0.25f;
        samples.left[i] += wet * ((1.0f - kCross) * outLeft + kCross * outRight);
        samples.right[i] += wet * ((1.0f - kCross) * outRight + kCross * outLeft);
        if (++at == lineLeft.size())
            at = 0;
    }
}

namespace {

// A feedback comb with a one-pole low-pass in its loop (high notes die
// sooner, as in a real room).
struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float feedback = 0.0f, damp = 0.0f, stored = 0.0f;
};

// An all-pass: each frame gives the one it delayed less its input.
struct AllPass {
    std::vector<float> line;
    size_t at = 0;
};

// One side of the room: its combs, four by four, into its four all-passes.
struct Room {
    std::vector<Comb> combs;
    std::vector<AllPass> allPasses;
};

// Moves a line's position on by frames that did not pass its end.
template <typename Filter>
void Advance(Filter& filter, size_t frames) {
    filter.at += frames;
    if (filter.at == filter.line.size())
        filter.at = 0;
}

// A comb's state while it runs through a stretch of its line.
struct CombLane {
    float* line;  // from where the comb stands
    float stored, keep, damp, feedback;
    explicit CombLane(Comb& comb)
        : line(comb.line.data() + comb.at),
          stored(comb.stored),
          keep(1.0f - comb.damp),
          damp(comb.damp),
          feedback(comb.feedback) {}
    // The comb's output at frame i of the stretch, taking in.
    float Run(size_t i, float in) {
        const float out = line[i];
        stored = out * keep + stored * damp;
        line[i] = in + stored * feedback;
        return out;
    }
};

// Runs four combs through frames of input, none of them reaching the end
// of its line, and adds their outputs to sum in their order. Each comb
// waits on its own last output, so four side by side keep the processor
// busy where one alone would stall.
void RunFourCombs(Comb* combs, const float* in, float* sum, size_t frames) {
    CombLane a(combs[0]), b(combs[1]), c(combs[2]), d(combs[3]);
    for (size_t i = 0; i < frames; ++i) {
        const float x = in[i];
        const float outA = a.Run(i, x);
        const float outB = b.Run(i, x);
        const float outC = c.Run(i, x);
        const float outD = d.Run(i, x);
        sum[i] = (((sum[i] + outA) + outB) + outC) + outD;
    }
    combs[0].stored = a.stored;
    combs[1].stored = b.stored;
    combs[2].stored = c.stored;
    combs[3].stored = d.stored;
}

// An all-pass's line while it runs through a stretch of it.
struct AllPassLane {
    float* line;  // from where the all-pass stands
    explicit AllPassLane(AllPass& pass) : line(pass.line.data() + pass.at) {}
    float Run(size_t i, float in) {
        const float delayed = line[i];
        line[i] = in + delayed * 0.5f;
        return delayed - in;
    }
};

// Runs four all-passes one into the next through frames of io, in place,
// none of them reaching the end of its line.
void RunFourAllPasses(AllPass* passes, float* io, size_t frames) {
    AllPassLane a(passes[0]), b(passes[1]), c(passes[2]), d(passes[3]);
    for (size_t i = 0; i < frames; ++i)
        io[i] = d.Run(i, c.Run(i, b.Run(i, a.Run(i, io[i]))));
}

// How far the four filters can run, at most frames, before one of them
// reaches the end of its line.
template <typename Filter>
size_t RunBeforeAWrap(const Filter* four, size_t frames) {
    for (int k = 0; k < 4; ++k)
        frames = std::min(frames, four[k].line.size() - four[k].at);
    return frames;
}

// Runs the side of the room over the input and adds its output, times wet,
// into out. It goes a block at a time, the combs four at a time and then
// the all-passes through the whole block: each filter hears only its own
// input, in its order, so every value comes out as it would frame by
// frame, at a fraction of the cost.
constexpr size_t kRoomBlock = 256;
void RunRoom(Room& room, const std::vector<float>& in, float wet, std::vector<float>& out) {
    float sum[kRoomBlock];
    for (size_t from = 0; from < in.size(); from += kRoomBlock) {
        const size_t frames = std::min(kRoomBlock, in.size() - from);
        std::fill(sum, sum + frames, 0.0f);
        for (size_t first = 0; first < room.combs.size(); first += 4) {
            Comb* four = &room.combs[first];
            for (size_t done = 0; done < frames;) {
                const size_t run = RunBeforeAWrap(four, frames - done);
                RunFourCombs(four, &in[from + done], sum + done, run);
                for (int k = 0; k < 4; ++k)
                    Advance(four[k], run);
                done += run;
            }
        }
        AllPass* passes = room.allPasses.data();
        for (size_t done = 0; done < frames;) {
            const size_t run = RunBeforeAWrap(passes, frames - done);
            RunFourAllPasses(passes, sum + done, run);
            for (int k = 0; k < 4; ++k)
                Advance(passes[k], run);
            done += run;
        }
        for (size_t i = 0; i < frames; ++i)
            out[from + i] += wet * sum[i];
    }
}

// Line lengths in frames at 44.1 kHz, mutually prime-ish so that the echoes
// do not pile up on one pitch; the right side's are a little longer.
constexpr int kCombFrames[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
static_assert(std::size(kCombFrames) % 4 == 0, "the combs run four by four");
constexpr int kAllPassFrames[] = {556, 441, 341, 225};
static_assert(std::size(kAllPassFrames) == 4, "the all-passes run four together");
constexpr int kRightOffset = 23;

}  // namespace

void ApplyReverb(Mix& mix, double decaySeconds, double wetDb) {
    Room rooms[2];
    for (int s = 0; s < 2; ++s) {
        const int offset = s == 0 ? 0 : kRightOffset;
        for (int frames : kCombFrames) {
            Comb comb;
            comb.line.assign(static_cast<size_t>(frames + offset), 0.0f);
            // 60 dB down after decaySeconds: each pass through the line
            // loses its share of that.
            comb.feedback = static_cast<float>(
                std::pow(10.0, -3.0 * (frames + offset) / (decaySeconds * kSampleRate)));
            comb.damp = 0.25f;
            rooms[s].combs.push_back(std::move(comb));
        }
        for (int frames : kAllPassFrames) {
            AllPass pass;
            pass.line.assign(static_cast<size_t>(frames + offset), 0.0f);
            rooms[s].allPasses.push_back(std::move(pass));
        }
    }
    // The wet gain makes the room pass wetDb of the energy of a click (of
    // white noise): measured on a copy of the left side, since the combs
    // add up in phase at low pitches and the all-passes are not quite flat.
    double energy = 0.0;
    {
        Room probe = rooms[0];
        std::vector<float> click(static_cast<size_t>(2.0 * decaySeconds * kSampleRate), 0.0f);
        std::vector<float> response(click.size(), 0.0f);
        if (!click.empty())
            click[0] = 1.0f;
        RunRoom(probe, click, 1.0f, response);
        for (float sample : response)
            energy += static_cast<double>(sample) * sample;
    }
    const float wet = static_cast<float>(std::pow(10.0, wetDb / 20.0) / std::sqrt(energy));
    RunRoom(rooms[0], mix.reverbSend, wet, mix.left);
    RunRoom(rooms[1], mix.reverbSend, wet, mix.right);
}
