// Runs the sound generator into a scratch folder and checks what the game
// relies on: every file decodes at 44.1 kHz with a sensible length and
// without clipping, the two looping tunes join their ends without a click
// (the stage theme at 11.42 s, after whole bars), and the output is the
// same byte for byte from run to run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr long kRate = 44100;
constexpr long kStageLoopStart = 503622;  // 11.42 s
constexpr long kStageBarFrames = 83937;   // six of them make the intro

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

Sound Decode(const fs::path& path) {
    Sound sound;
    const bool mp3 = path.extension() == ".mp3";
    EXPECT_TRUE(mp3 ? DecodeMp3(path, sound) : DecodeOgg(path, sound)) << path;
    return sound;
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

fs::path Generate(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("morvisk-sounds-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string command =
        std::string("\"") + MORVISK_GAME_DIR "/morvisk-gen-sounds\" \"" + folder.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder;
}

struct Expected {
    const char* file;
    double minSeconds, maxSeconds;
};

const Expected kFiles[] = {
    {"オープニング.ogg", 20.0, 120.0}, {"main_bgm.ogg", 11.42 + 20.0, 180.0},
    {"ゲームオーバー.ogg", 2.0, 4.0},  {"エンディング.ogg", 20.0, 40.0},
    {"jump.ogg", 0.03, 0.3},           {"gusya.mp3", 0.4, 0.6},
};

class SoundsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new fs::path(Generate("a")); }
    static void TearDownTestSuite() {
        fs::remove_all(*folder_);
        delete folder_;
        folder_ = nullptr;
    }
    static fs::path Music(const char* file) { return *folder_ / "music" / file; }
    static fs::path* folder_;
};
fs::path* SoundsTest::folder_ = nullptr;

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

TEST_F(SoundsTest, EveryFileDecodesWithItsLengthAndWithoutClipping) {
    for (const Expected& expected : kFiles) {
        SCOPED_TRACE(expected.file);
        const Sound sound = Decode(Music(expected.file));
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
        // Mastered with headroom: nowhere near full scale, and not silent.
        EXPECT_LT(peak, 31000);
        EXPECT_GT(Rms(sound, 0, sound.Frames()), 300.0);
    }
}

TEST_F(SoundsTest, LoopingTunesJoinTheirEndsWithoutASeam) {
    // The stage theme goes on from 11.42 s, after an intro of six whole bars.
    const Sound stage = Decode(Music("main_bgm.ogg"));
    ASSERT_GT(stage.Frames(), kStageLoopStart);
    EXPECT_EQ((stage.Frames() - kStageLoopStart) % kStageBarFrames, 0);
    {
        SCOPED_TRACE("main_bgm.ogg");
        ExpectSeamless(stage, kStageLoopStart);
    }
    // The title theme loops as a whole.
    SCOPED_TRACE("オープニング.ogg");
    ExpectSeamless(Decode(Music("オープニング.ogg")), 0);
}

TEST_F(SoundsTest, TwoRunsWriteTheSameBytes) {
    const fs::path again = Generate("b");
    for (const Expected& expected : kFiles) {
        SCOPED_TRACE(expected.file);
        const std::string first = ReadBytes(Music(expected.file));
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadBytes(again / "music" / expected.file));
    }
    fs::remove_all(again);
}

}  // namespace
