#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr unsigned long kRate = 44100;
constexpr size_t kStepFrames = kRate / 10;  // short-term loudness read every 100 ms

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

// Feeds frames [from, to) of the sound to the meter, interleaved.
void Feed(ebur128_state* meter, const std::vector<float>& left, const std::vector<float>& right,
          size_t from, size_t to) {
    std::vector<float> frames;
    frames.reserve((to - from) * 2);
    for (size_t i = from; i < to; ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    if (ebur128_add_frames_float(meter, frames.data(), to - from) != EBUR128_SUCCESS)
        throw std::runtime_error("the loudness meter refused the sound");
}

double Finite(double lufs) { return std::isfinite(lufs) ? lufs : -200.0; }

}  // namespace

LoudnessFigures MeasureLoudnessFigures(const std::vector<float>& left,
                                       const std::vector<float>& right) {
    Meter meter = MakeMeter(EBUR128_MODE_I | EBUR128_MODE_LRA);
    const size_t frames = std::min(left.size(), right.size());
    std::vector<double> shortTerm;
    for (size_t done = 0; done < frames; done += kStepFrames) {
        const size_t end = std::min(frames, done + kStepFrames);
        Feed(meter.get(), left, right, done, end);
        // Only whole 3 s windows count.
        double lufs;
        if (end >= 3 * kRate && ebur128_loudness_shortterm(meter.get(), &lufs) == EBUR128_SUCCESS &&
            lufs > -70.0)
            shortTerm.push_back(lufs);
    }
    LoudnessFigures figures;
    double value;
    if (ebur128_loudness_global(meter.get(), &value) == EBUR128_SUCCESS)
        figures.integrated = Finite(value);
    if (ebur128_loudness_range(meter.get(), &value) == EBUR128_SUCCESS)
        figures.range = std::isfinite(value) ? value : 0.0;
    if (!shortTerm.empty()) {
        std::sort(shortTerm.begin(), shortTerm.end());
        figures.shortTermHigh = shortTerm[shortTerm.size() * 9 / 10];
    }
    return figures;
}

double MeasureWholeLoudness(const std::vector<float>& left, const std::vector<float>& right) {
    const size_t frames = std::min(left.size(), right.size());
    const unsigned long ms = static_cast<unsigned long>(frames * 1000 / kRate);
    if (ms == 0)
        return -200.0;
    Meter meter = MakeMeter(EBUR128_MODE_M);
    // The meter keeps at least 400 ms, and says so when asked for that.
    const int kept = ebur128_set_max_window(meter.get(), std::max(ms, 400UL));
    if (kept != EBUR128_SUCCESS && kept != EBUR128_ERROR_NO_CHANGE)
        throw std::runtime_error("the loudness meter cannot take the window");
    Feed(meter.get(), left, right, 0, frames);
    double lufs;
    if (ebur128_loudness_window(meter.get(), ms, &lufs) != EBUR128_SUCCESS)
        return -200.0;
    return Finite(lufs);
}
