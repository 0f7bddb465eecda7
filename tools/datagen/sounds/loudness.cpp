#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr unsigned long kRate = 44100;
constexpr size_t kStepFrames = kRate / 10;      // short-term loudness read every 100 ms
constexpr size_t kShortTermFrames = 3 * kRate;  // what the short-term meter keeps

struct MeterDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterDeleter>;

Meter MakeMeter(int mode) {
    Meter meter(ebur128_init(2, kRate, mode));
    if (!meter)
        throw std::runtime_error("cannot start the loudness meter");
    return meter;
}

// Feeds frames [from, to) of the sound to the meter, interleaved in frames
// (kept from call to call, so a long sound is fed without a new buffer for
// each step).
void Feed(ebur128_state* meter, const std::vector<float>& left, const std::vector<float>& right,
          size_t from, size_t to, std::vector<float>& frames) {
    frames.resize((to - from) * 2);
    for (size_t i = from; i < to; ++i) {
        frames[2 * (i - from)] = left[i];
        frames[2 * (i - from) + 1] = right[i];
    }
    if (ebur128_add_frames_float(meter, frames.data(), to - from) != EBUR128_SUCCESS)
        throw std::runtime_error("the loudness meter refused the sound");
}

double Finite(double lufs) { return std::isfinite(lufs) ? lufs : -200.0; }

// Feeds the whole sound to the meter in steps of 100 ms, the meter's own
// block steps; after each step, hands the meter and the frames fed so far
// to readStep.
template <typename ReadStep>
void FeedSteps(ebur128_state* meter, const std::vector<float>& left,
               const std::vector<float>& right, ReadStep readStep) {
    const size_t frames = std::min(left.size(), right.size());
    std::vector<float> interleaved;
    for (size_t done = 0; done < frames; done += kStepFrames) {
        const size_t end = std::min(frames, done + kStepFrames);
        Feed(meter, left, right, done, end, interleaved);
        readStep(meter, end);
    }
}

double GlobalLoudness(ebur128_state* meter) {
    double value;
    if (ebur128_loudness_global(meter, &value) != EBUR128_SUCCESS)
        return -200.0;
    return Finite(value);
}

}  // namespace

LoudnessFigures MeasureLoudnessFigures(const std::vector<float>& left,
                                       const std::vector<float>& right) {
    Meter meter = MakeMeter(EBUR128_MODE_I | EBUR128_MODE_LRA);
    std::vector<double> shortTerm;
    FeedSteps(meter.get(), left, right, [&](ebur128_state* fed, size_t end) {
        // Only whole 3 s windows count.
        double lufs;
        if (end >= 3 * kRate && ebur128_loudness_shortterm(fed, &lufs) == EBUR128_SUCCESS &&
            lufs > -70.0)
            shortTerm.push_back(lufs);
    });
    LoudnessFigures figures;
    figures.integrated = GlobalLoudness(meter.get());
    double value;
    if (ebur128_loudness_range(meter.get(), &value) == EBUR128_SUCCESS)
        figures.range = std::isfinite(value) ? value : 0.0;
    if (!shortTerm.empty()) {
        std::sort(shortTerm.begin(), shortTerm.end());
        figures.shortTermHigh = shortTerm[shortTerm.size() * 9 / 10];
    }
    return figures;
}

double MeasureIntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right) {
    // The meter keeps 3 s of sound, as for the figures above: it sums each
    // 400 ms block out of that buffer, and a buffer of another length would
    // add the samples of some blocks in another order.
    Meter meter = MakeMeter(EBUR128_MODE_I | EBUR128_MODE_S);
    FeedSteps(meter.get(), left, right, [](ebur128_state*, size_t) {});
    return GlobalLoudness(meter.get());
}

double MeasureWholeLoudness(const std::vector<float>& left, const std::vector<float>& right) {
    const size_t frames = std::min(left.size(), right.size());
    const unsigned long ms = static_cast<unsigned long>(frames * 1000 / kRate);
    if (ms == 0)
        return -200.0;
    // The short-term meter keeps the first 3 s whole, which is enough for
    // an effect. A longer sound needs ebur128_set_max_window, which in
    // libebur128 1.2.6 makes its buffer a thousand times longer than asked
    // (350 MB for half a second, all of it cleared).
    Meter meter = MakeMeter(EBUR128_MODE_S);
    if (frames > kShortTermFrames) {
        const int kept = ebur128_set_max_window(meter.get(), ms);
        if (kept != EBUR128_SUCCESS && kept != EBUR128_ERROR_NO_CHANGE)
            throw std::runtime_error("the loudness meter cannot take the window");
    }
    std::vector<float> interleaved;
    Feed(meter.get(), left, right, 0, frames, interleaved);
    double lufs;
    if (ebur128_loudness_window(meter.get(), ms, &lufs) != EBUR128_SUCCESS)
        return -200.0;
    return Finite(lufs);
}
