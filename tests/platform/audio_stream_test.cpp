// Long sounds stream from their file: what the mixer hands the device is the
// whole decode's samples, loop start and overlapping voices included, and
// without the streaming thread (headless, no device) a streamed sound keeps
// its length and playing state exactly as a decoded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "platform/internal/audio.h"
#include "platform/internal/audio_stream.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

namespace {

constexpr int kSeconds = 7;  // long enough to be streamed
constexpr int kLoopStartMs = 2500;

class Streaming : public ::testing::Test {
protected:
    void SetUp() override {
        AudioReset();
        LoaderSetBackground(false);
        path = TempSoundPath("long.ogg");
        // A stereo sweep, so that any frame out of place shows.
        std::vector<int16_t> samples(size_t(kSeconds) * kMixRate * 2);
        for (size_t f = 0; f < samples.size() / 2; ++f) {
            samples[f * 2] = int16_t((f * 37) % 16000 - 8000);
            samples[f * 2 + 1] = int16_t(8000 - (f / 7) % 16000);
        }
        ASSERT_TRUE(WriteOggFile(path, samples, kMixRate, 2));
        std::string error;
        ASSERT_TRUE(DecodeSoundFile(path.c_str(), whole, error)) << error;
    }
    void TearDown() override {
        StreamingStop();
        LoaderShutdown();
        AudioReset();
        std::remove(path.c_str());
    }
    // The sample that a play started at frame 0 gives at frame t.
    int16_t Expected(int64_t t, int channel, bool looping, int64_t loopStart) const {
        const int64_t frames = int64_t(whole.size() / 2);
        if (t >= frames) {
            if (!looping)
                return 0;
            t = loopStart + (t - frames) % (frames - loopStart);
        }
        return whole[size_t(t) * 2 + size_t(channel)];
    }
    std::string path;
    std::vector<int16_t> whole;
};

TEST_F(Streaming, TheDeviceGetsTheWholeDecodeThroughLoopsAndOverlappingVoices) {
    StreamingStart();
    const int sound = LoadSoundMemBase(path.c_str(), 3, -1);
    ASSERT_NE(sound, -1);
    SetSoundLoopStartMs(kLoopStartMs, sound);
    const int64_t loopStart = int64_t(kLoopStartMs) * kMixRate / 1000;
    const int64_t frames = int64_t(whole.size() / 2);
    // One looping play, a second one-shot play on the next voice 3 s later.
    const int64_t secondAt = 3 * kMixRate;
    const int64_t total = frames + 4 * kMixRate;  // past the loop's wrap
    constexpr int kBlock = 2048;
    std::vector<int16_t> out(kBlock * 2);
    StartSound(sound, kPlayLoop, 1);
    int64_t wrong = 0;
    for (int64_t t = 0; t < total; t += kBlock) {
        if (t == secondAt - secondAt % kBlock)
            StartSound(sound, kPlayOnce, 1);
        const int64_t secondStart = secondAt - secondAt % kBlock;
        StreamingWaitFilled();
        MixerRender(out.data(), kBlock);
        for (int64_t i = 0; i < kBlock; ++i) {
            for (int c = 0; c < 2; ++c) {
                int32_t sum = Expected(t + i, c, true, loopStart);
                if (t + i >= secondStart)
                    sum += Expected(t + i - secondStart, c, false, 0);
                wrong += out[size_t(i) * 2 + size_t(c)] != sum;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    // Halted, the streamed play fades out from its ring to silence.
    HaltSound(sound);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    MixerRender(out.data(), kBlock);
    EXPECT_GT(std::count_if(out.begin(), out.begin() + 200, [](int16_t v) { return v != 0; }), 100);
    EXPECT_EQ(std::count(out.begin() + kMixRate / 50 * 2, out.end(), 0),
              std::ptrdiff_t(out.size()) - kMixRate / 50 * 2);
}

TEST_F(Streaming, WithoutTheThreadAStreamedSoundKeepsItsLengthAndState) {
    const int sound = LoadSoundMemBase(path.c_str(), 3, -1);
    ASSERT_NE(sound, -1);
    const int64_t frames = int64_t(whole.size() / 2);
    StartSound(sound, kPlayOnce, 1);
    MixerRender(nullptr, int(frames - 1));
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    MixerRender(nullptr, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 0);

    StartSound(sound, kPlayLoop, 1);
    MixerRender(nullptr, int(frames * 3));
    EXPECT_EQ(IsSoundPlaying(sound), 1);
}

}  // namespace
