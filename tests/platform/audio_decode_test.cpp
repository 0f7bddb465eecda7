// Decoding the two sound formats into the mixer's 44.1 kHz stereo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_test_files.h"
#include "platform/internal/audio.h"

namespace {

double Rms(const std::vector<int16_t>& pcm, int channel) {
    double sum = 0;
    // The samples are stereo and interleaved, so frame f holds left at 2f and right at 2f+1; with
    // no frames the result is 0.
    size_t frames = pcm.size() / 2;
    for (size_t f = 0; f < frames; ++f)
        sum += double(pcm[f * 2 + channel]) * pcm[f * 2 + channel];
    return frames ? std::sqrt(sum / frames) : 0.0;
}

// Counts the periods of a tone in one channel (rises from below -4000 to
// above 4000, so that coding noise near zero does not count): a tone of hz
// gives about hz * seconds of them.
int Periods(const std::vector<int16_t>& pcm, int channel) {
    int count = 0;
    // The low flag gives hysteresis: a period counts only when a sample above 4000 follows one
    // below -4000, and then the flag resets.
    bool low = false;
    for (size_t f = 0; f < pcm.size() / 2; ++f) {
        int sample = pcm[f * 2 + channel];
        if (sample < -4000)
            low = true;
        if (sample > 4000 && low) {
            ++count;
            low = false;
        }
    }
    return count;
}

TEST(SoundDecoding, OggAt48kHzStereoBecomes44kHzWithChannelsKept) {
    const std::string path = TempSoundPath("tone48.ogg");
    // 12000 frames at 48 kHz are 0.25 s, which at 44.1 kHz are 11025 frames.
    ASSERT_TRUE(WriteOggFile(path, MakeTone(48000, 2, 12000, 441.0, 0.5), 48000, 2));
    std::vector<int16_t> pcm;
    std::string error;
    ASSERT_TRUE(DecodeSoundFile(path.c_str(), pcm, error)) << error;
    std::remove(path.c_str());
    // 0.25 s: 11025 frames, give or take the resampler's edges.
    EXPECT_NEAR(double(pcm.size() / 2), 11025.0, 40.0);
    // A sine of half full scale has an RMS of 0.5 * 32767 / sqrt(2), about 11585; the other
    // channel stays near silence, so the channels were not mixed together.
    EXPECT_NEAR(Rms(pcm, 0), 0.5 * 32767 / std::sqrt(2.0), 1200.0);
    EXPECT_LT(Rms(pcm, 1), 300.0);
    // 441 Hz for 0.25 s gives 110.25 periods.
    EXPECT_NEAR(Periods(pcm, 0), 110, 2);
}

TEST(SoundDecoding, Mp3At22kHzMonoBecomes44kHzStereo) {
    const std::string path = TempSoundPath("tone22.mp3");
    // 11025 frames at 22050 Hz are 0.5 s, which at 44.1 kHz are 22050 frames holding 220.5 periods
    // of 441 Hz.
    ASSERT_TRUE(WriteMp3File(path, MakeTone(22050, 1, 11025, 441.0, 0.5), 22050, 1));
    std::vector<int16_t> pcm;
    std::string error;
    ASSERT_TRUE(DecodeSoundFile(path.c_str(), pcm, error)) << error;
    std::remove(path.c_str());
    // 0.5 s, plus the encoder's padding (without a gapless tag to trim it).
    const double frames = double(pcm.size() / 2);
    EXPECT_GE(frames, 22050.0 - 40);
    EXPECT_LE(frames, 22050.0 + 6000);
    for (size_t f = 0; f < pcm.size() / 2; ++f)
        ASSERT_EQ(pcm[f * 2], pcm[f * 2 + 1]) << "frame " << f;
    // Silent padding lowers the RMS taken over all frames; multiplying by sqrt(frames / 22050)
    // gives the RMS over the tone's 22050 frames alone.
    EXPECT_NEAR(Rms(pcm, 0) * std::sqrt(frames / 22050.0), 0.5 * 32767 / std::sqrt(2.0), 1500.0);
    EXPECT_NEAR(Periods(pcm, 0), 220, 4);
}

TEST(SoundDecoding, MissingOrBrokenFilesFailWithAReason) {
    std::vector<int16_t> pcm;
    std::string error;
    const std::string missing = TempSoundPath("nothing.ogg");
    // A file that does not exist fails and still gives a reason.
    EXPECT_FALSE(DecodeSoundFile(missing.c_str(), pcm, error));
    EXPECT_FALSE(error.empty());

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // what the error says
    };
    for (const Case& c :
         {Case{"garbage.mp3", std::string(5000, 'x'), "not a readable MP3 file"},
          Case{"garbage.ogg", std::string(5000, 'x'),
               "not Ogg Vorbis (it does not start with OggS)"},
          Case{"cut.ogg", "OggS\0\0\0 not really", "not a readable Ogg Vorbis file"},
          Case{"empty.ogg", "", "the file is empty"}}) {
        const std::string path = TempSoundPath(c.name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
        std::fclose(file);
        error.clear();
        EXPECT_FALSE(DecodeSoundFile(path.c_str(), pcm, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        std::remove(path.c_str());
    }
}

TEST(SoundDecoding, ConversionKeepsExactDataAtTheMixingRate) {
    // Stereo data already at kMixRate passes through unchanged, the extreme values 32767 and
    // -32768 included.
    std::vector<int16_t> stereo = {1, -1, 2, -2, 32767, -32768};
    std::vector<int16_t> pcm;
    ASSERT_TRUE(ConvertToMixFormat(stereo.data(), 3, 2, kMixRate, pcm));
    EXPECT_EQ(pcm, stereo);
    // Four channels: the front pair is kept.
    std::vector<int16_t> quad = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(ConvertToMixFormat(quad.data(), 2, 4, kMixRate, pcm));
    // Two frames of four channels keep the first two samples of each frame, giving 1, 2, 5, 6.
    EXPECT_EQ(pcm, (std::vector<int16_t>{1, 2, 5, 6}));
    // Zero channels are refused.
    EXPECT_FALSE(ConvertToMixFormat(quad.data(), 2, 0, kMixRate, pcm));
}

}  // namespace
