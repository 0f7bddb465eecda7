// The sound handles and the mixer: voices, loops, volume, playing state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "platform/internal/audio.h"
#include "platform/internal/handles.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

namespace {

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        AudioReset();
        LoaderSetManual(false);
        LoaderSetBackground(false);
    }
    void TearDown() override {
        LoaderSetManual(false);
        LoaderSetBackground(false);
        LoaderShutdown();
        AudioReset();
    }
};

// A sound whose frame t holds (value(t), -value(t)).
int RampSound(int frames, int (*value)(int)) {
    std::vector<int16_t> pcm;
    for (int t = 0; t < frames; ++t) {
        pcm.push_back(static_cast<int16_t>(value(t)));
        pcm.push_back(static_cast<int16_t>(-value(t)));
    }
    return SoundFromPcm("ramp", pcm.data(), frames);
}

int ConstantSound(int frames, int16_t left, int16_t right) {
    std::vector<int16_t> pcm;
    for (int t = 0; t < frames; ++t) {
        pcm.push_back(left);
        pcm.push_back(right);
    }
    return SoundFromPcm("constant", pcm.data(), frames);
}

std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    MixerRender(out.data(), frames);
    return out;
}

TEST_F(Mixer, LoopGoesOnAtTheLoopStartSampleExactly) {
    const int length = 1000;
    const int loopStart = 441;  // 10 ms at 44.1 kHz
    int sound = RampSound(length, [](int t) { return t + 1; });
    ASSERT_EQ(SetSoundLoopStartMs(10, sound), 0);
    ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);

    // Odd block sizes so that the ends of the sound fall inside blocks, and
    // a stretch advanced without output in the middle.
    std::vector<int> got;
    int t = 0;
    for (int block : {333, 700, 1, 998, 1500}) {
        std::vector<int16_t> out = Render(block);
        for (int k = 0; k < block; ++k) {
            got.push_back(out[k * 2]);
            EXPECT_EQ(out[k * 2 + 1], -out[k * 2]);
        }
        t += block;
    }
    MixerRender(nullptr, 2000);
    t += 2000;
    std::vector<int16_t> after = Render(600);
    for (int k = 0; k < 600; ++k)
        got.push_back(after[k * 2]);

    auto expected = [&](int time) {
        int frame = time < length ? time : loopStart + (time - length) % (length - loopStart);
        return frame + 1;
    };
    int index = 0;
    for (int time = 0; time < t + 600; ++time) {
        if (time >= t - 2000 && time < t)
            continue;  // advanced silently
        ASSERT_EQ(got[index], expected(time)) << "at frame " << time;
        ++index;
    }
    EXPECT_EQ(IsSoundPlaying(sound), 1);
}

TEST_F(Mixer, LoopStartPastTheEndLoopsFromTheBeginning) {
    int sound = RampSound(100, [](int t) { return t; });
    SetSoundLoopStartMs(5000, sound);
    StartSound(sound, kPlayLoop, 1);
    std::vector<int16_t> out = Render(150);
    EXPECT_EQ(out[99 * 2], 99);
    EXPECT_EQ(out[100 * 2], 0);
    EXPECT_EQ(out[149 * 2], 49);
}

TEST_F(Mixer, ThreePlaysOverlapAndTheFourthReusesTheFirstVoice) {
    int sound = ConstantSound(100, 1000, 0);
    auto voicesAt = [](const std::vector<int16_t>& out, int frame) {
        return out[frame * 2] / 1000;
    };

    StartSound(sound, kPlayOnce, 1);
    EXPECT_EQ(voicesAt(Render(10), 0), 1);
    StartSound(sound, kPlayOnce, 1);
    EXPECT_EQ(voicesAt(Render(10), 0), 2);
    StartSound(sound, kPlayOnce, 1);
    EXPECT_EQ(voicesAt(Render(10), 0), 3);
    // t = 30: the first voice starts over; three voices, not four.
    StartSound(sound, kPlayOnce, 1);
    std::vector<int16_t> out = Render(110);  // t = 30 .. 139
    EXPECT_EQ(voicesAt(out, 0), 3);
    EXPECT_EQ(voicesAt(out, 109 - 30), 3);  // second voice ends at 110
    EXPECT_EQ(voicesAt(out, 110 - 30), 2);  // third ends at 120
    EXPECT_EQ(voicesAt(out, 120 - 30), 1);  // the restarted first ends at 130
    EXPECT_EQ(voicesAt(out, 129 - 30), 1);
    EXPECT_EQ(voicesAt(out, 130 - 30), 0);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
}

// The master limiter: sums up to -3 dBFS pass untouched, louder ones bend
// smoothly and never reach -0.5 dBFS (30935), whatever is piled up.
TEST_F(Mixer, LimiterPassesQuietSumsAndKeepsLoudOnesUnderTheCeiling) {
    constexpr int kThreshold = 23198, kCeiling = 30935;
    // Two plays of a ramp from 0 to 32767: sums from 0 to 65534 on the
    // left, the same negated on the right.
    const int length = 32768;
    int sound = RampSound(length, [](int t) { return t; });
    StartSound(sound, kPlayOnce, 1);
    StartSound(sound, kPlayOnce, 1);
    std::vector<int16_t> out = Render(length);
    int previous = -1;
    for (int t = 0; t < length; ++t) {
        const int sum = 2 * t, left = out[t * 2], right = out[t * 2 + 1];
        ASSERT_EQ(right, -left) << "at " << t;
        if (sum <= kThreshold) {
            ASSERT_EQ(left, sum) << "at " << t;
        }
        ASSERT_LT(left, kCeiling) << "at " << t;
        ASSERT_GE(left, previous) << "at " << t;  // louder in, never quieter out
        // Gentle: a step of 2 in the sum moves the output by at most 2.
        ASSERT_LE(left - previous, 2) << "at " << t;
        previous = left;
    }
    EXPECT_GT(previous, kCeiling - 2000);  // the curve uses its room

    // The most the mixer can pile up: eight full-scale voices.
    struct Case {
        int16_t left, right;
        int plays;
    };
    for (Case c : {Case{30000, -30000, 2}, Case{32767, -32768, 3}, Case{-32768, 32767, 8}}) {
        AudioReset();
        int loud = SoundFromPcm("loud", std::vector<int16_t>(200, c.left).data(), 100);
        int other = ConstantSound(100, c.right, c.right);
        for (int p = 0; p < c.plays; ++p) {
            StartSound(p % 2 ? other : loud, kPlayOnce, 1);
        }
        for (int16_t sample : Render(50))
            ASSERT_LT(std::abs(int(sample)), kCeiling) << c.left << " x" << c.plays;
    }
}

TEST_F(Mixer, VolumeFollowsTheDecibelScale) {
    EXPECT_EQ(SoundVolumeGain(255), 65536);
    EXPECT_EQ(SoundVolumeGain(0), 0);
    struct Case {
        int volume;
        double decibels;
    };
    for (Case c : {Case{200, -1.0551}, Case{160, -2.0242}, Case{128, -2.9934}, Case{26, -9.9158}}) {
        double measured = 20.0 * std::log10(SoundVolumeGain(c.volume) / 65536.0);
        EXPECT_NEAR(measured, c.decibels, 0.001) << "volume " << c.volume;
    }
    for (int v = 1; v <= 255; ++v)
        EXPECT_LT(SoundVolumeGain(v - 1), SoundVolumeGain(v)) << v;

    int sound = ConstantSound(10, 20000, -20000);
    SetSoundVolume(200, sound);
    StartSound(sound, kPlayOnce, 1);
    std::vector<int16_t> out = Render(1);
    EXPECT_NEAR(out[0], 20000 * 0.88565, 2);
    EXPECT_NEAR(out[1], -20000 * 0.88565, 2);
    SetSoundVolume(0, sound);
    out = Render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(IsSoundPlaying(sound), 1);  // silent, but still playing
}

TEST_F(Mixer, IsSoundPlayingFollowsTheMixerAndHaltStopsEveryVoice) {
    int sound = ConstantSound(100, 1, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    StartSound(sound, kPlayOnce, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    MixerRender(nullptr, 99);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    MixerRender(nullptr, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 0);

    StartSound(sound, kPlayLoop, 1);
    StartSound(sound, kPlayOnce, 1);
    MixerRender(nullptr, 100000);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    EXPECT_EQ(HaltSound(sound), 0);
    EXPECT_EQ(IsSoundPlaying(sound), 0);
    std::vector<int16_t> out = Render(2000);  // past the fade of the halted plays
    EXPECT_EQ(out[1999 * 2], 0);

    for (int handle : {0, -1, kSoundHandleBase - 1, sound + 1, kImageHandleBase}) {
        EXPECT_EQ(IsSoundPlaying(handle), -1) << handle;
        EXPECT_EQ(StartSound(handle, kPlayOnce, 1), -1) << handle;
        EXPECT_EQ(HaltSound(handle), -1) << handle;
    }
}

// A halted play is stopped for the game at once, but its sound falls to
// silence over 20 ms (882 frames) instead of being cut.
TEST_F(Mixer, HaltedPlayFadesOutOver20Milliseconds) {
    constexpr int kFade = 882;
    struct Case {
        const char* what;
        int mode;
        int playedBefore;  // frames played before the halt, of a 1000-frame sound
        int audible;       // frames of the fade that still sound
    };
    const Case cases[] = {
        {"a loop, through its wrap", kPlayLoop, 700, kFade},
        {"a single play, mid-way", kPlayOnce, 100, kFade},
        {"a single play, ending during the fade", kPlayOnce, 900, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioReset();
        int sound = ConstantSound(1000, 10000, -10000);
        StartSound(sound, c.mode, 1);
        Render(c.playedBefore);
        EXPECT_EQ(HaltSound(sound), 0);
        EXPECT_EQ(IsSoundPlaying(sound), 0);
        std::vector<int16_t> out = Render(kFade + 10);
        EXPECT_GT(out[0], 9950);  // no step at the halt
        for (int t = 1; t < kFade + 10; ++t) {
            ASSERT_NEAR(out[t * 2 + 1], -out[t * 2], 1) << t;  // the shift rounds down
            if (t < c.audible) {
                // A straight line down: 10000 * (882 - t) / 882, give or take
                // the rounding of the gain.
                ASSERT_NEAR(out[t * 2], 10000.0 * (kFade - t) / kFade, 2.0) << t;
            } else {
                ASSERT_EQ(out[t * 2], 0) << t;
            }
        }
        EXPECT_EQ(IsSoundPlaying(sound), 0);
    }

    // Started again during its fade, the new play sounds over the old one
    // dying away, and the game sees only the new play.
    AudioReset();
    int sound = ConstantSound(1000, 10000, 0);
    StartSound(sound, kPlayLoop, 1);
    Render(10);
    HaltSound(sound);
    StartSound(sound, kPlayLoop, 1);
    EXPECT_EQ(IsSoundPlaying(sound), 1);
    std::vector<int16_t> out = Render(kFade);
    EXPECT_NEAR(out[0], 20000, 25);
    EXPECT_NEAR(out[(kFade / 2) * 2], 15000, 25);
    EXPECT_EQ(Render(1)[0], 10000);
    // Advanced without output, a fade is over as well.
    HaltSound(sound);
    MixerRender(nullptr, kFade);
    EXPECT_EQ(Render(1)[0], 0);
}

struct LoggedEvent {
    std::string event, path;
    int mode;
    bool operator==(const LoggedEvent&) const = default;
};

void LogEvent(const char* event, const char* path, int mode, void* user) {
    static_cast<std::vector<LoggedEvent>*>(user)->push_back({event, path, mode});
}

TEST_F(Mixer, MissingFileWarnsOnceAndStaysUnusableButStillLogs) {
    std::vector<LoggedEvent> log;
    gSoundEventHook = LogEvent;
    gSoundEventUser = &log;
    const std::string path = TempSoundPath("missing.ogg");
    ::testing::internal::CaptureStderr();
    int sound = LoadSoundMemBase(path.c_str(), 3, -1);
    std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsSoundHandle(sound));
    EXPECT_NE(warning.find(path), std::string::npos) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_EQ(SoundStillLoading(sound), 0);
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    EXPECT_EQ(StartSound(sound, kPlayLoop, 1), -1);
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    HaltSound(sound);
    EXPECT_EQ(log, (std::vector<LoggedEvent>{{"start", path, kPlayLoop}, {"halt", path, 0}}));
}

TEST_F(Mixer, SettingsGivenWhileLoadingApplyOnceLoaded) {
    const std::string path = TempSoundPath("tone.ogg");
    ASSERT_TRUE(WriteOggFile(path, MakeTone(kMixRate, 2, 4410, 441.0, 0.5), kMixRate, 2));
    std::vector<int16_t> decoded;
    std::string error;
    ASSERT_TRUE(DecodeSoundFile(path.c_str(), decoded, error)) << error;
    const int length = 4410;  // already at the mixing rate: no resampling
    ASSERT_EQ(decoded.size(), size_t(length) * 2);

    LoaderSetManual(true);
    LoaderSetBackground(true);
    int sound = LoadSoundMemBase(path.c_str(), 3, -1);
    EXPECT_NE(SoundStillLoading(sound), 0);
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    EXPECT_EQ(StartSound(sound, kPlayLoop, 1), -1);  // plays nothing yet
    EXPECT_EQ(SetSoundVolume(100, sound), 0);
    EXPECT_EQ(SetSoundLoopStartMs(50, sound), 0);
    LoaderRunPending();
    LoaderSetBackground(false);
    EXPECT_EQ(SoundStillLoading(sound), 0);
    EXPECT_EQ(IsSoundPlaying(sound), 0);

    const int loopStart = 50 * kMixRate / 1000;

    StartSound(sound, kPlayLoop, 1);
    std::vector<int16_t> out = Render(length + 1000);
    const int32_t gain = SoundVolumeGain(100);
    for (int t = 0; t < length + 1000; ++t) {
        int frame = t < length ? t : loopStart + (t - length);
        ASSERT_EQ(out[t * 2], (decoded[frame * 2] * gain) >> 16) << "at frame " << t;
    }
}

TEST_F(Mixer, ResetForgetsEverySound) {
    int sound = ConstantSound(10, 1, 1);
    StartSound(sound, kPlayLoop, 1);
    AudioReset();
    EXPECT_EQ(IsSoundPlaying(sound), -1);
    std::vector<int16_t> out = Render(4);
    for (int16_t sample : out)
        EXPECT_EQ(sample, 0);
}

}  // namespace
