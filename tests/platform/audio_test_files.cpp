#include "audio_test_files.h"

#include <lame/lame.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

std::vector<int16_t> MakeTone(int rate, int channels, int frames, double hz, double amplitude) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels, 0);
    for (int f = 0; f < frames; ++f) {
        double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * f / rate);
        samples[static_cast<size_t>(f) * channels] =
            static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}

bool WriteOggFile(const std::string& path, const std::vector<int16_t>& samples, int rate,
                  int channels) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        std::fclose(out);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }
    const int frames = static_cast<int>(samples.size() / channels);
    const int chunk = 1024;
    for (int start = 0;; start += chunk) {
        int count = std::max(0, std::min(chunk, frames - start));
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int f = 0; f < count; ++f) {
                for (int c = 0; c < channels; ++c) {
                    buffer[c][f] =
                        samples[static_cast<size_t>(start + f) * channels + c] / 32768.0f;
                }
            }
        }
        vorbis_analysis_wrote(&dsp, count);  // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    std::fwrite(page.header, 1, page.header_len, out);
                    std::fwrite(page.body, 1, page.body_len, out);
                }
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page)) {
        std::fwrite(page.header, 1, page.header_len, out);
        std::fwrite(page.body, 1, page.body_len, out);
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(out) == 0;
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
    std::vector<unsigned char> mp3(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    std::vector<int16_t> left(frames), right(frames);
    for (int f = 0; f < frames; ++f) {
        left[f] = samples[static_cast<size_t>(f) * channels];
        right[f] = channels > 1 ? samples[static_cast<size_t>(f) * channels + 1] : left[f];
    }
    int size = lame_encode_buffer(lame, left.data(), right.data(), frames, mp3.data(),
                                  static_cast<int>(mp3.size()));
    if (size < 0) {
        lame_close(lame);
        return false;
    }
    int tail = lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    lame_close(lame);
    if (tail < 0)
        return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    bool written = std::fwrite(mp3.data(), 1, static_cast<size_t>(size + tail), out) ==
                   static_cast<size_t>(size + tail);
    return std::fclose(out) == 0 && written;
}

std::string TempSoundPath(const char* name) {
    static int counter = 0;
    auto folder = std::filesystem::temp_directory_path();
    return (folder / ("morvisk-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) +
                      "-" + name))
        .string();
}
