#include "track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include <lame/lame.h>

#include "loudness.h"
#include "ogg_vorbis.h"

namespace {

// A second-order filter in the form of the audio EQ cookbook.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Biquad HighPass(double hz, double q) {
    const double w = 2.0 * 3.141592653589793 * hz / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
    return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0,
            (1.0 - alpha) / a0};
}

}  // namespace

Track TakeFrames(Mix&& mix, int64_t frames) {
    Track track;
    track.left = std::move(mix.left);
    track.right = std::move(mix.right);
    track.left.resize(static_cast<size_t>(frames), 0.0f);
    track.right.resize(static_cast<size_t>(frames), 0.0f);
    return track;
}

Track FoldLoop(Mix&& mix, int64_t loopStart, int64_t endFrames) {
    // Only frames before the cut are added to, so each frame past it is
    // still the mix's own when it is folded back.
    const int64_t loopFrames = endFrames - loopStart;
    for (int64_t i = endFrames; i < mix.Frames(); ++i) {
        const auto to = static_cast<size_t>(loopStart + (i - endFrames) % loopFrames);
        mix.left[to] += mix.left[static_cast<size_t>(i)];
        mix.right[to] += mix.right[static_cast<size_t>(i)];
    }
    return TakeFrames(std::move(mix), endFrames);
}

void FadeOutEnd(Track& track, int64_t frames) {
    const int64_t total = track.Frames();
    frames = std::min(frames, total);
    for (int64_t i = 0; i < frames; ++i) {
        // A raised cosine from 1 down to 0, reaching 0 at the last frame.
        const double x = static_cast<double>(i + 1) / static_cast<double>(frames);
        const float gain = static_cast<float>(0.5 + 0.5 * std::cos(3.141592653589793 * x));
        const auto at = static_cast<size_t>(total - frames + i);
        track.left[at] *= gain;
        track.right[at] *= gain;
    }
}

void AppendTrack(Track& track, const Track& more) {
    track.left.insert(track.left.end(), more.left.begin(), more.left.end());
    track.right.insert(track.right.end(), more.right.begin(), more.right.end());
}

double MeasurePeak(const Track& track) {
    double peak = 0.0;
    for (float s : track.left)
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    for (float s : track.right)
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    return peak;
}

// Rounds off the rare peaks of a tune (a kick, a snare and a crash that
// meet) so that the tune keeps its ceiling however an effect lands on it:
// samples up to 3 dB under the ceiling pass as they are, louder ones bend
// smoothly towards the ceiling and never reach it.
void RoundPeaks(Track& track, double ceilingDb) {
    const double ceiling = std::pow(10.0, ceilingDb / 20.0);
    const double threshold = ceiling * std::pow(10.0, -3.0 / 20.0);
    const double room = ceiling - threshold;
    for (std::vector<float>* channel : {&track.left, &track.right}) {
        for (float& sample : *channel) {
            const double size = std::fabs(sample);
            if (size <= threshold)
                continue;
            const double over = size - threshold;
            sample =
                static_cast<float>(std::copysign(threshold + over * room / (over + room), sample));
        }
    }
}

void RemoveDc(Track& track, int64_t loopStart) {
    // Two second-order sections a channel: a fourth-order Butterworth
    // high-pass. The filters are locals, so their state stays in registers,
    // and the two channels run side by side, each waiting only on its own
    // filters' last outputs.
    Biquad leftFirst = HighPass(20.0, 0.5412), leftSecond = HighPass(20.0, 1.3066);
    Biquad rightFirst = leftFirst, rightSecond = leftSecond;
    if (track.right.size() != track.left.size())
        throw std::runtime_error("the channels of the track differ in length");
    float* left = track.left.data();
    float* right = track.right.data();
    const auto frames = static_cast<size_t>(track.Frames());
    if (loopStart >= 0) {
        for (size_t i = static_cast<size_t>(loopStart); i < frames; ++i) {
            leftSecond.Run(leftFirst.Run(left[i]));
            rightSecond.Run(rightFirst.Run(right[i]));
        }
    }
    for (size_t i = 0; i < frames; ++i) {
        left[i] = static_cast<float>(leftSecond.Run(leftFirst.Run(left[i])));
        right[i] = static_cast<float>(rightSecond.Run(rightFirst.Run(right[i])));
    }
}

double Master(Track& track, Measure measure, double targetLufs, double ceilingDb,
              const char* name) {
    const double loudness = measure == Measure::Integrated
                                ? MeasureIntegratedLoudness(track.left, track.right)
                                : MeasureWholeLoudness(track.left, track.right);
    const double peak = MeasurePeak(track);
    double gainDb = targetLufs - loudness;
    const double peakDb = 20.0 * std::log10(std::max(peak, 1e-9));
    if (measure == Measure::Whole && peakDb + gainDb > ceilingDb) {
        std::fprintf(stderr,
                     "morvisk-gen-sounds: %s held %.1f dB under its loudness target by its peak\n",
                     name, peakDb + gainDb - ceilingDb);
        gainDb = ceilingDb - peakDb;
    }
    const float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : track.left)
        s *= gain;
    for (float& s : track.right)
        s *= gain;
    if (measure == Measure::Integrated)
        RoundPeaks(track, ceilingDb);
    return gainDb;
}

bool WriteOggVorbis(const std::string& path, const Track& track, float quality) {
    return WriteOggVorbisFile(path, {track.left.data(), track.right.data()}, track.Frames(),
                              kSampleRate, quality);
}

bool WriteMp3(const std::string& path, const Track& track, int kbps) {
    lame_global_flags* lame = lame_init();
    if (!lame)
        return false;
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 2);
    lame_set_write_id3tag_automatic(lame, 0);
    // The LAME tag tells decoders the encoder's delay and padding, so they
    // can give back exactly the samples that went in.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    std::vector<unsigned char> bytes;
    std::vector<float> interleaved;
    const int64_t chunk = 8192;
    std::vector<unsigned char> out(static_cast<size_t>(chunk * 5 / 4 + 7200));
    for (int64_t done = 0; done < track.Frames(); done += chunk) {
        const int64_t count = std::min(chunk, track.Frames() - done);
        interleaved.resize(static_cast<size_t>(count * 2));
        for (int64_t i = 0; i < count; ++i) {
            interleaved[static_cast<size_t>(2 * i)] = track.left[static_cast<size_t>(done + i)];
            interleaved[static_cast<size_t>(2 * i + 1)] =
                track.right[static_cast<size_t>(done + i)];
        }
        const int n = lame_encode_buffer_interleaved_ieee_float(lame, interleaved.data(),
                                                                static_cast<int>(count), out.data(),
                                                                static_cast<int>(out.size()));
        if (n < 0) {
            lame_close(lame);
            return false;
        }
        bytes.insert(bytes.end(), out.begin(), out.begin() + n);
    }
    const int n = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        return false;
    }
    bytes.insert(bytes.end(), out.begin(), out.begin() + n);
    // The tag frame was left as a placeholder at the start; fill it in now.
    std::vector<unsigned char> tag(2880);
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    lame_close(lame);
    if (tagSize > 0 && tagSize <= bytes.size())
        std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), bytes.begin());

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
