// Checks the game's sound files as the build made them, decoded as the
// game decodes them: every file has its length and headroom, the two
// looping tunes join their ends without a click (the stage theme at
// 11.42 s, after whole bars), the mix holds its figures (loudness as the
// game plays it, loudness range, width, balance of bass, no DC), the
// effects stand out over the stage music wherever they land without the
// sum reaching full scale, each voice of a tune has its place in the mix,
// and the generator writes the same bytes again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/datagen/sounds/loudness.h"

namespace {

namespace fs = std::filesystem;

constexpr long kRate = 44100;
constexpr long kStageLoopStart = 503622;  // 11.42 s
constexpr long kStageBarFrames = 83937;   // six of them make the intro
constexpr long kGameFrame = kRate / 60;   // 735 samples a frame at 60 frames a second

// Decoded sound, as interleaved 16-bit samples.
struct Sound {
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    long Frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
    int At(long frame, int channel) const {
        return samples[static_cast<size_t>(frame * channels + channel)];
    }
};

bool DecodeOgg(const fs::path& path, Sound& sound) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return false;
    const vorbis_info* info = ov_info(&file, -1);
    sound.rate = info->rate;
    sound.channels = info->channels;
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (frames > 0)
        sound.samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(sound.channels));
    char buffer[8192];
    int section = 0;
    long got;
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        sound.samples.insert(sound.samples.end(), s, s + got / 2);
    }
    ov_clear(&file);
    return got == 0;
}

bool DecodeMp3(const fs::path& path, Sound& sound) {
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return false;
    bool ok = mpg123_open(handle, path.c_str()) == MPG123_OK;
    int encoding = 0;
    ok = ok && mpg123_getformat(handle, &sound.rate, &sound.channels, &encoding) == MPG123_OK &&
         encoding == MPG123_ENC_SIGNED_16;
    unsigned char buffer[16384];
    while (ok) {
        size_t done = 0;
        const int result = mpg123_read(handle, buffer, sizeof buffer, &done);
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        sound.samples.insert(sound.samples.end(), s, s + done / 2);
        if (result == MPG123_DONE)
            break;
        ok = result == MPG123_OK;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return ok;
}

bool Decode(const fs::path& path, Sound& sound) {
    const bool mp3 = path.extension() == ".mp3";
    return mp3 ? DecodeMp3(path, sound) : DecodeOgg(path, sound);
}

// Mean absolute sample-to-sample step of one channel over [from, to).
double MeanStep(const Sound& sound, int channel, long from, long to) {
    double sum = 0.0;
    for (long i = from + 1; i < to; ++i)
        sum += std::abs(sound.At(i, channel) - sound.At(i - 1, channel));
    return sum / static_cast<double>(to - from - 1);
}

double Rms(const Sound& sound, long from, long to) {
    double sum = 0.0;
    for (long i = from; i < to; ++i) {
        for (int c = 0; c < sound.channels; ++c)
            sum += static_cast<double>(sound.At(i, c)) * sound.At(i, c);
    }
    return std::sqrt(sum / static_cast<double>((to - from) * sound.channels));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path BuiltMusic(const char* file) { return fs::path(MORVISK_GAME_DIR) / "data/music" / file; }

double Db(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-30)); }

// The game's volume for a sound, in dB (10 log10(v / 255)).
double GameVolumeDb(int volume) { return 10.0 * std::log10(volume / 255.0); }

// A sound as float channels in [-1, 1).
struct Channels {
    std::vector<float> left, right;
};

Channels ToChannels(const Sound& sound) {
    Channels out;
    out.left.reserve(static_cast<size_t>(sound.Frames()));
    out.right.reserve(static_cast<size_t>(sound.Frames()));
    for (long i = 0; i < sound.Frames(); ++i) {
        out.left.push_back(static_cast<float>(sound.At(i, 0)) / 32768.0f);
        out.right.push_back(static_cast<float>(sound.At(i, sound.channels - 1)) / 32768.0f);
    }
    return out;
}

// A second-order filter of the audio EQ cookbook.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Biquad LowPass(double hz, double q) {
    const double w = 2.0 * M_PI * hz / kRate, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {(1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0,
            (1.0 - alpha) / a0};
}

// A band-pass of 0 dB at its centre, a third of an octave wide.
Biquad ThirdOctave(double hz) {
    const double q = 4.318, w = 2.0 * M_PI * hz / kRate, alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w), a0 = 1.0 + alpha;
    return {alpha / a0, 0.0, -alpha / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// The mix's figures, as a listener would describe them.
struct Figures {
    LoudnessFigures loudness;
    double peakDb = 0.0;
    double dc[2] = {0.0, 0.0};
    double sideOverMidDb = 0.0;
    double monoLossLu = 0.0;  // how much quieter the sound is folded down to mono
    double bassShare = 0.0;   // energy under 150 Hz over all energy
};

Figures Measure(const Channels& sound) {
    Figures f;
    f.loudness = MeasureLoudnessFigures(sound.left, sound.right);
    double peak = 0.0, side = 0.0, mid = 0.0, all = 0.0, low = 0.0;
    // A fourth-order Butterworth low-pass at 150 Hz.
    Biquad lows[2][2] = {{LowPass(150.0, 0.5412), LowPass(150.0, 1.3066)},
                         {LowPass(150.0, 0.5412), LowPass(150.0, 1.3066)}};
    Channels mono;
    const size_t n = sound.left.size();
    mono.left.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double l = sound.left[i], r = sound.right[i];
        peak = std::max({peak, std::fabs(l), std::fabs(r)});
        f.dc[0] += l;
        f.dc[1] += r;
        side += (l - r) * (l - r);
        mid += (l + r) * (l + r);
        all += l * l + r * r;
        const double bl = lows[0][1].Run(lows[0][0].Run(l)), br = lows[1][1].Run(lows[1][0].Run(r));
        low += bl * bl + br * br;
        mono.left.push_back(static_cast<float>(0.5 * (l + r)));
    }
    mono.right = mono.left;
    f.peakDb = 20.0 * std::log10(std::max(peak, 1e-9));
    f.dc[0] /= static_cast<double>(std::max<size_t>(n, 1));
    f.dc[1] /= static_cast<double>(std::max<size_t>(n, 1));
    f.sideOverMidDb = Db(side / mid);
    f.bassShare = low / all;
    f.monoLossLu = f.loudness.integrated - MeasureIntegratedLoudness(mono.left, mono.right);
    return f;
}

// A file as the build made it, decoded once for all the tests that read
// it, and its channels and figures worked out once when first asked for.
struct BuiltSound {
    bool decoded = false;
    Sound sound;
    std::unique_ptr<Channels> channels;
    std::unique_ptr<Figures> figures;
};

BuiltSound& Built(const char* file) {
    static std::map<std::string, BuiltSound> built;
    const auto [at, first] = built.try_emplace(file);
    if (first)
        at->second.decoded = Decode(BuiltMusic(file), at->second.sound);
    EXPECT_TRUE(at->second.decoded) << BuiltMusic(file);
    return at->second;
}

const Sound& Decoded(const char* file) { return Built(file).sound; }

const Channels& DecodedChannels(const char* file) {
    BuiltSound& built = Built(file);
    if (!built.channels)
        built.channels = std::make_unique<Channels>(ToChannels(built.sound));
    return *built.channels;
}

const Figures& MeasuredFigures(const char* file) {
    BuiltSound& built = Built(file);
    if (!built.figures)
        built.figures = std::make_unique<Figures>(Measure(DecodedChannels(file)));
    return *built.figures;
}

struct Expected {
    const char* file;
    double minSeconds, maxSeconds;
    int gameVolume;  // as the game sets it
};

const Expected kFiles[] = {
    {"オープニング.ogg", 20.0, 120.0, 200}, {"main_bgm.ogg", 11.42 + 20.0, 180.0, 255},
    {"ゲームオーバー.ogg", 2.0, 4.0, 255},  {"エンディング.ogg", 20.0, 40.0, 160},
    {"jump.ogg", 0.03, 0.3, 255},           {"gusya.mp3", 0.4, 0.6, 255},
};
const Expected kMusic[] = {kFiles[0], kFiles[1], kFiles[2], kFiles[3]};
const Expected kEffects[] = {kFiles[4], kFiles[5]};

// The loop plays frame `end - 1` and then frame `loopStart`: the step
// between them must look like the steps around the seam (a note cut off or
// begun in its middle jumps by its level), and the tune must still be
// sounding on both sides, since a fade to silence would hide a seam, not
// join it.
void ExpectSeamless(const Sound& sound, long loopStart) {
    const long end = sound.Frames();
    const long window = 1024;
    ASSERT_GE(end - loopStart, 2 * window);
    const double body = Rms(sound, loopStart, end);
    EXPECT_GT(Rms(sound, end - window, end), body * 0.18) << "the end fades out";
    EXPECT_GT(Rms(sound, loopStart, loopStart + window), body * 0.18) << "the loop start fades in";
    for (int c = 0; c < sound.channels; ++c) {
        const double around = 0.5 * (MeanStep(sound, c, end - window, end) +
                                     MeanStep(sound, c, loopStart, loopStart + window));
        const int seam = std::abs(sound.At(loopStart, c) - sound.At(end - 1, c));
        EXPECT_LE(seam, 4.0 * around + 8.0) << "channel " << c << ": a click at the loop seam";
    }
}

TEST(SoundFiles, EveryFileDecodesWithItsLengthAndHeadroom) {
    for (const Expected& expected : kFiles) {
        SCOPED_TRACE(expected.file);
        const Sound& sound = Decoded(expected.file);
        EXPECT_EQ(sound.rate, kRate);
        EXPECT_TRUE(sound.channels == 1 || sound.channels == 2);
        const double seconds = static_cast<double>(sound.Frames()) / kRate;
        EXPECT_GE(seconds, expected.minSeconds);
        EXPECT_LE(seconds, expected.maxSeconds);
        if (sound.samples.empty())
            continue;
        int peak = 0;
        for (int16_t s : sound.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        // Headroom for an effect on top: nowhere near full scale, and not silent.
        EXPECT_LT(peak, 26000);
        EXPECT_GT(Rms(sound, 0, sound.Frames()), 300.0);
    }
}

TEST(SoundFiles, LoopingTunesJoinTheirEndsWithoutASeam) {
    // The stage theme goes on from 11.42 s, after an intro of six whole bars.
    const Sound& stage = Decoded("main_bgm.ogg");
    ASSERT_GT(stage.Frames(), kStageLoopStart);
    EXPECT_EQ((stage.Frames() - kStageLoopStart) % kStageBarFrames, 0);
    {
        SCOPED_TRACE("main_bgm.ogg");
        ExpectSeamless(stage, kStageLoopStart);
    }
    // The title theme loops as a whole.
    SCOPED_TRACE("オープニング.ogg");
    ExpectSeamless(Decoded("オープニング.ogg"), 0);
}

// On first play the intro runs into the loop at 11.42 s: the 10 ms before
// it carry the intro's last beat like the 10 ms before any other bar line,
// not a fade to silence.
TEST(SoundFiles, StageIntroRunsIntoItsLoopWithoutAGap) {
    const Sound& stage = Decoded("main_bgm.ogg");
    const long window = kRate / 100;
    std::vector<double> downbeats;
    for (long bar = kStageLoopStart + kStageBarFrames; bar < stage.Frames(); bar += kStageBarFrames)
        downbeats.push_back(20.0 * std::log10(Rms(stage, bar - window, bar)));
    ASSERT_GE(downbeats.size(), 8u);
    std::sort(downbeats.begin(), downbeats.end());
    const double typical = downbeats[downbeats.size() / 2];
    const double join = 20.0 * std::log10(Rms(stage, kStageLoopStart - window, kStageLoopStart));
    EXPECT_NEAR(join, typical, 3.0);
}

// The figures of the mix, for each tune as the game plays it (the title at
// volume 200, the ending at 160).
TEST(SoundFiles, MusicHoldsTheMixFigures) {
    for (const Expected& expected : kMusic) {
        SCOPED_TRACE(expected.file);
        const Figures& f = MeasuredFigures(expected.file);
        const double heard = f.loudness.integrated + GameVolumeDb(expected.gameVolume);
        std::printf(
            "%-24s %6.1f LUFS (heard %6.1f)  LRA %4.1f LU  peak %6.1f dBFS  DC %+.1e %+.1e"
            "  side/mid %6.1f dB  mono loss %4.2f LU  bass %3.0f %%\n",
            expected.file, f.loudness.integrated, heard, f.loudness.range, f.peakDb, f.dc[0],
            f.dc[1], f.sideOverMidDb, f.monoLossLu, 100.0 * f.bassShare);
        EXPECT_NEAR(heard, -22.0, 1.0);
        EXPECT_LE(f.peakDb, -1.0);
        EXPECT_LT(std::fabs(f.dc[0]), 1e-4);
        EXPECT_LT(std::fabs(f.dc[1]), 1e-4);
        EXPECT_GE(f.sideOverMidDb, -15.0);
        EXPECT_LE(f.sideOverMidDb, -9.0);
        EXPECT_LT(f.monoLossLu, 1.5);
        EXPECT_LE(f.bassShare, 0.45);
    }
    // The stage theme breathes: its sections differ in level.
    const Figures& stage = MeasuredFigures("main_bgm.ogg");
    EXPECT_GE(stage.loudness.range, 3.0);
}

// The stage music as it plays on: past its end it goes on at 11.42 s.
struct LoopingMusic {
    const Sound& sound;
    long loopStart;
    long Wrap(long frame) const {
        const long end = sound.Frames();
        return frame < end ? frame : loopStart + (frame - end) % (end - loopStart);
    }
};

// Energy of each third-octave band from 50 Hz to 12.5 kHz of a mono
// fold-down, summed from the start up to every kStride-th frame, so that
// the energy of a stretch is a difference.
constexpr long kStride = 15;  // divides both a game frame and 60 samples
constexpr int kBands = 25;
std::vector<std::vector<double>> BandEnergySums(const std::vector<float>& mono) {
    std::vector<Biquad> filters;
    std::vector<std::vector<double>> sums(kBands, std::vector<double>(1, 0.0));
    for (int band = 0; band < kBands; ++band) {
        filters.push_back(ThirdOctave(50.0 * std::pow(2.0, band / 3.0)));
        sums[static_cast<size_t>(band)].reserve(mono.size() / kStride + 2);
    }
    // All the bands in one pass: each filter waits on its own last output,
    // so the bands' filters run side by side.
    std::vector<double> totals(kBands, 0.0);
    for (size_t i = 0; i < mono.size(); ++i) {
        for (size_t band = 0; band < kBands; ++band) {
            const double y = filters[band].Run(mono[i]);
            totals[band] += y * y;
        }
        if ((i + 1) % kStride == 0) {
            for (size_t band = 0; band < kBands; ++band)
                sums[band].push_back(totals[band]);
        }
    }
    for (size_t band = 0; band < kBands; ++band)
        sums[band].push_back(totals[band]);
    return sums;
}

std::vector<float> Mono(const Channels& sound) {
    std::vector<float> mono;
    mono.reserve(sound.left.size());
    for (size_t i = 0; i < sound.left.size(); ++i)
        mono.push_back(0.5f * (sound.left[i] + sound.right[i]));
    return mono;
}

// One channel of a sound, with the peak of each block of it, so that a
// search for the loudest sum can pass over the blocks too quiet to matter.
constexpr long kPeakBlock = 256;
struct PeakedChannel {
    std::vector<int16_t> samples;
    std::vector<int> blockPeaks;  // the largest |sample| of each block

    explicit PeakedChannel(std::vector<int16_t> from) : samples(std::move(from)) {
        for (size_t i = 0; i < samples.size(); ++i) {
            if (i % kPeakBlock == 0)
                blockPeaks.push_back(0);
            blockPeaks.back() = std::max(blockPeaks.back(), std::abs(static_cast<int>(samples[i])));
        }
    }
    long Size() const { return static_cast<long>(samples.size()); }
    // At least the largest |sample| in [from, from + count), count at most a block.
    int PeakOver(long from, long count) const {
        return std::max(blockPeaks[static_cast<size_t>(from / kPeakBlock)],
                        blockPeaks[static_cast<size_t>((from + count - 1) / kPeakBlock)]);
    }
};

// The largest |music[start + i] + effect[i]| over the effect, or loudest if
// none is larger.
int LoudestSum(const PeakedChannel& music, long start, const PeakedChannel& effect, int loudest) {
    for (long from = 0; from < effect.Size(); from += kPeakBlock) {
        const long count = std::min(kPeakBlock, effect.Size() - from);
        // |a + b| <= |a| + |b|: where the peaks add up to no more than the
        // loudest sum so far, no sum is louder.
        if (music.PeakOver(start + from, count) +
                effect.blockPeaks[static_cast<size_t>(from / kPeakBlock)] <=
            loudest)
            continue;
        const int16_t* a = &music.samples[static_cast<size_t>(start + from)];
        const int16_t* b = &effect.samples[static_cast<size_t>(from)];
        for (long i = 0; i < count; ++i)
            loudest = std::max(loudest, std::abs(a[i] + b[i]));
    }
    return loudest;
}

// Each effect, at full volume over the stage music at full volume:
// - it is at least 3 LU louder than the music's loud stretches (the 90th
//   percentile of its short-term loudness);
// - wherever it lands, on a game frame, some third of an octave of it is
//   at least 3 dB over the music under it;
// - the sum stays under -0.5 dBFS, at every game frame through the whole
//   tune and at every 60th sample through its loudest second, so the
//   mixer's limiter has nothing to do.
TEST(SoundFiles, EffectsStandOutOverTheStageMusicWithoutClipping) {
    const Sound& stage = Decoded("main_bgm.ogg");
    const Channels& stageChannels = DecodedChannels("main_bgm.ogg");
    const double musicHigh = MeasuredFigures("main_bgm.ogg").loudness.shortTermHigh;
    const LoopingMusic music{stage, kStageLoopStart};
    // Half a second round the loop, so that an effect may start anywhere.
    std::vector<float> musicMono;
    const long span = stage.Frames() + kRate / 2 + kStride;
    musicMono.reserve(static_cast<size_t>(span));
    for (long i = 0; i < span; ++i) {
        const long at = music.Wrap(i);
        musicMono.push_back(0.5f * (stageChannels.left[static_cast<size_t>(at)] +
                                    stageChannels.right[static_cast<size_t>(at)]));
    }
    const auto musicBands = BandEnergySums(musicMono);

    // The loudest second of the music, by its peak.
    long loudest = 0;
    int loudestPeak = 0;
    for (long i = 0; i < stage.Frames(); ++i) {
        const int size = std::max(std::abs(stage.At(i, 0)), std::abs(stage.At(i, 1)));
        if (size > loudestPeak) {
            loudestPeak = size;
            loudest = i;
        }
    }
    std::vector<long> offsets;
    for (long o = 0; o < stage.Frames(); o += kGameFrame)
        offsets.push_back(o);
    for (long o = std::max(0L, loudest - kRate / 2) / 60 * 60; o < loudest + kRate / 2; o += 60)
        offsets.push_back(o);
    // Each channel of the music as it plays on, a second past every offset.
    std::vector<PeakedChannel> musicSides;
    for (int c = 0; c < 2; ++c) {
        std::vector<int16_t> side;
        for (long i = 0; i < stage.Frames() + kRate; ++i)
            side.push_back(static_cast<int16_t>(stage.At(music.Wrap(i), c)));
        musicSides.emplace_back(std::move(side));
    }

    constexpr int kCeiling = 30935;  // -0.5 dBFS
    for (const Expected& expected : kEffects) {
        SCOPED_TRACE(expected.file);
        const Sound& effect = Decoded(expected.file);
        const Channels& effectChannels = DecodedChannels(expected.file);
        const double effectLoudness =
            MeasureWholeLoudness(effectChannels.left, effectChannels.right);
        const auto effectBands = BandEnergySums(Mono(effectChannels));
        const long length = effect.Frames();
        ASSERT_LE(length, kRate / 2);
        const long strides = (length + kStride - 1) / kStride;  // the stretch under the effect

        std::vector<PeakedChannel> effectSides;
        for (int c = 0; c < 2; ++c) {
            std::vector<int16_t> side;
            for (long i = 0; i < length; ++i)
                side.push_back(
                    static_cast<int16_t>(effect.At(i, std::min(c, effect.channels - 1))));
            effectSides.emplace_back(std::move(side));
        }

        // The offsets round the loudest second come last: taken first, they
        // set a high mark that most other stretches cannot reach.
        int worstPeak = 0;
        std::vector<double> margins;
        for (auto at = offsets.rbegin(); at != offsets.rend(); ++at) {
            const long o = *at;
            for (int c = 0; c < 2; ++c)
                worstPeak = LoudestSum(musicSides[static_cast<size_t>(c)], o,
                                       effectSides[static_cast<size_t>(c)], worstPeak);
            double best = -200.0;
            for (size_t band = 0; band < effectBands.size(); ++band) {
                const double mine = effectBands[band].back();
                const auto from = static_cast<size_t>(o / kStride);
                const double under =
                    musicBands[band][from + static_cast<size_t>(strides)] - musicBands[band][from];
                best = std::max(best, Db(mine / under));
            }
            margins.push_back(best);
        }
        std::sort(margins.begin(), margins.end());
        std::printf(
            "%-10s %6.1f LUFS, %+.1f LU over the music's loud stretches (%.1f LUFS);"
            " best third-octave margin: least %+.1f dB, median %+.1f dB;"
            " loudest sum %.2f dBFS\n",
            expected.file, effectLoudness, effectLoudness - musicHigh, musicHigh, margins.front(),
            margins[margins.size() / 2], 20.0 * std::log10(worstPeak / 32768.0));
        EXPECT_GE(effectLoudness - musicHigh, 3.0);
        EXPECT_GE(margins.front(), 3.0);
        EXPECT_LT(worstPeak, kCeiling);
    }
}

TEST(SoundFiles, EffectsSitAtTheirLoudnessWithoutDc) {
    for (const Expected& expected : kEffects) {
        SCOPED_TRACE(expected.file);
        const Figures& f = MeasuredFigures(expected.file);
        const Channels& sound = DecodedChannels(expected.file);
        EXPECT_NEAR(MeasureWholeLoudness(sound.left, sound.right), -15.0, 1.0);
        EXPECT_LE(f.peakDb, -3.0);
        EXPECT_LT(std::fabs(f.dc[0]), 1e-4);
        EXPECT_LT(std::fabs(f.dc[1]), 1e-4);
    }
}

// The loudness of each voice of a tune on its own, as the generator
// measures it: the first line is the whole tune, "mix".
struct Voice {
    std::string name;
    double lufs = 0.0;
    double overMix = 0.0;  // LU
};

std::vector<Voice> VoiceFigures(const char* file) {
    const std::string command =
        std::string("\"") + MORVISK_GAME_DIR "/morvisk-gen-sounds\" --voices \"" + file + "\"";
    std::vector<Voice> voices;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return voices;
    }
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[32];
        Voice voice;
        if (std::sscanf(line, "%31s %lf LUFS %lf LU", name, &voice.lufs, &voice.overMix) != 3) {
            ADD_FAILURE() << "unreadable line: " << line;
            continue;
        }
        voice.name = name;
        voices.push_back(voice);
    }
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return voices;
}

// In every tune the lead sings at least 2 LU over the bass, and no voice is
// lost under the rest, nor drowns it: each is within 15 LU of the whole.
// Each tune is a case of its own: rendering every voice alone is slow in
// a build without optimization.
class TuneVoices : public testing::TestWithParam<Expected> {};

void PrintTo(const Expected& expected, std::ostream* out) { *out << expected.file; }

TEST_P(TuneVoices, EveryVoiceHasItsPlaceInTheMix) {
    const Expected& expected = GetParam();
    SCOPED_TRACE(expected.file);
    const std::vector<Voice> voices = VoiceFigures(expected.file);
    if (voices.size() < 3 || voices[0].name != "mix") {
        ADD_FAILURE() << "no figures for the mix and its voices";
        return;
    }
    std::string figures;
    for (size_t i = 1; i < voices.size(); ++i) {
        char figure[64];
        std::snprintf(figure, sizeof figure, "  %s %+.1f", voices[i].name.c_str(),
                      voices[i].overMix);
        figures += figure;
    }
    std::printf("%-24s mix %.1f LUFS:%s LU\n", expected.file, voices[0].lufs, figures.c_str());
    const Voice* lead = nullptr;
    const Voice* bass = nullptr;
    for (size_t i = 1; i < voices.size(); ++i) {
        const Voice& voice = voices[i];
        lead = voice.name == "lead" ? &voice : lead;
        bass = voice.name == "bass" ? &voice : bass;
        EXPECT_LE(std::fabs(voice.overMix), 15.0) << voice.name;
    }
    if (!lead || !bass) {
        ADD_FAILURE() << "a tune without a lead or a bass";
        return;
    }
    EXPECT_GE(lead->overMix - bass->overMix, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Tunes, TuneVoices, testing::ValuesIn(kMusic),
                         [](const testing::TestParamInfo<Expected>& info) {
                             return "Tune" + std::to_string(info.index);
                         });

// The generator, run again for a few of its files, writes the very bytes
// that the build's run wrote among all the others: nothing of one track
// leaks into the next, and nothing depends on the time or the machine's
// state. Asked for a file it does not make, it fails.
TEST(SoundGenerator, WritesTheSameBytesAgain) {
    const fs::path folder =
        fs::temp_directory_path() / ("morvisk-sounds-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string generator =
        std::string("\"") + MORVISK_GAME_DIR "/morvisk-gen-sounds\" \"" + folder.string() + "\"";
    const char* again[] = {"ゲームオーバー.ogg", "jump.ogg", "gusya.mp3"};
    std::string command = generator;
    for (const char* file : again)
        command += std::string(" ") + file;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* file : again) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadBytes(folder / "music" / file);
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == ReadBytes(BuiltMusic(file)));
    }
    EXPECT_FALSE(fs::exists(folder / "music" / "main_bgm.ogg"));
    EXPECT_NE(std::system((generator + " nothing.ogg 2>/dev/null").c_str()), 0);
    fs::remove_all(folder);
}

}  // namespace
