/*
 * Makes sound data and files for the sound tests. MakeTone builds interleaved int16 samples.
 * WriteOggFile splits them into one float plane per channel and passes them to WriteOggVorbisFile
 * at a fixed quality. WriteMp3File encodes the same kind of input with LAME and writes the bytes
 * itself. TempSoundPath numbers each path it gives out, and its counter is the only state the
 * functions share.
 */
#include "audio_test_files.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ogg_vorbis.h"
#include "support/scratch_dir.h"

namespace {

constexpr float kTestQuality = 0.4f;

}  // namespace

std::vector<int16_t> MakeTone(int rate, int channels, int frames, double hz, double amplitude) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels, 0);
    for (int f = 0; f < frames; ++f) {
        // The amplitude scales the sine before the conversion to int16, so amplitude 0.5 peaks at
        // lround(16383.5) = 16384; any channel other than 0 keeps the zero it was created with.
        double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * f / rate);
        samples[static_cast<size_t>(f) * channels] =
            static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}

bool WriteOggFile(const std::string& path, const std::vector<int16_t>& samples, int rate,
                  int channels) {
    // Integer division drops trailing samples that do not fill a whole frame.
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    std::vector<std::vector<float>> planes(static_cast<size_t>(channels),
                                           std::vector<float>(static_cast<size_t>(frames)));
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            planes[static_cast<size_t>(c)][static_cast<size_t>(f)] =
                samples[static_cast<size_t>(f * channels + c)] / 32768.0f;
    std::vector<const float*> channelData;
    for (const std::vector<float>& plane : planes)
        channelData.push_back(plane.data());
    return WriteOggVorbisFile(path, channelData, frames, rate, kTestQuality);
}

bool WriteMp3File(const std::string& path, const std::vector<int16_t>& samples, int rate,
                  int channels) {
    lame_t lame = lame_init();
    if (lame == nullptr)
        return false;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 5);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    const int frames = static_cast<int>(samples.size() / channels);
    // The buffer is 1.25 × frames + 7200 bytes, plus 16384 more so that the flush output fits
    // after the encoded data.
    std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    std::vector<int16_t> left(frames), right(frames);
    for (int f = 0; f < frames; ++f) {
        left[f] = samples[static_cast<size_t>(f) * channels];
        // lame_encode_buffer takes separate left and right arrays, so mono input is copied into
        // both.
        right[f] = channels > 1 ? samples[static_cast<size_t>(f) * channels + 1] : left[f];
    }
    int size = lame_encode_buffer(lame, left.data(), right.data(), frames, mp3.data(),
                                  static_cast<int>(mp3.size()));
    if (size < 0) {
        lame_close(lame);
        return false;
    }
    // The flush writes the frames LAME still holds, directly after the size bytes already encoded.
    int tail = lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    lame_close(lame);
    if (tail < 0)
        return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    bool written = std::fwrite(mp3.data(), 1, static_cast<size_t>(size + tail), out) ==
                   static_cast<size_t>(size + tail);
    // The fclose result is checked as well, so a failed final write also returns false.
    return std::fclose(out) == 0 && written;
}

std::string TempSoundPath(const char* name) {
    // The counter prefix makes repeated names distinct, for example "0-tone.ogg" and then
    // "1-tone.ogg".
    static int counter = 0;
    return ScratchFile(std::to_string(counter++) + "-" + name);
}
