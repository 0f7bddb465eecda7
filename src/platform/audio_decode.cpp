// Decoding of the game's sound files (Ogg Vorbis and MP3) into the mixer's
// format: interleaved stereo int16 at kMixRate.
#include "platform/internal/audio.h"

#include <SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr int kDecodeChunkBytes = 16384;
constexpr int64_t kConvertChunkFrames = 65536;
constexpr int kResamplerTailFrames = 4096;

// Moves whatever the converter has ready to the end of pcm.
bool DrainStream(SDL_AudioStream* stream, std::vector<int16_t>& pcm) {
    for (;;) {
        int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0)
            return true;
        size_t old = pcm.size();
        pcm.resize(old + static_cast<size_t>(available) / sizeof(int16_t));
        int got = SDL_AudioStreamGet(stream, pcm.data() + old, available);
        if (got < 0)
            return false;
        pcm.resize(old + static_cast<size_t>(got) / sizeof(int16_t));
        if (got == 0)
            return true;
    }
}

// The decoders' last step: interleaved samples at the file's own rate and
// channel count become the mixer's format.
bool ToMixFormat(const std::vector<int16_t>& raw, int channels, int rate, std::vector<int16_t>& pcm,
                 std::string& error) {
    if (!ConvertToMixFormat(raw.data(), static_cast<int64_t>(raw.size() / channels), channels, rate,
                            pcm)) {
        error = "cannot convert the samples";
        return false;
    }
    return true;
}

bool DecodeVorbis(const char* path, std::vector<int16_t>& pcm, std::string& error) {
    OggVorbis_File file;
    if (ov_fopen(path, &file) != 0) {
        error = "not a readable Ogg Vorbis file";
        return false;
    }
    vorbis_info* info = ov_info(&file, -1);
    int channels = info->channels;
    long rate = info->rate;
    int firstLink = -1;
    std::vector<int16_t> raw;
    char buffer[kDecodeChunkBytes];
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    bool ok = true;
    for (;;) {
        int link = 0;
        long got = ov_read(&file, buffer, sizeof buffer, bigEndian, 2, 1, &link);
        if (got == 0)
            break;
        if (got == OV_HOLE)
            continue;  // a gap in the data: play on
        if (got < 0) {
            ok = false;
            error = "damaged Ogg Vorbis data";
            break;
        }
        if (firstLink < 0)
            firstLink = link;
        // A chained file whose later part has another format: keep the first.
        if (link != firstLink)
            break;
        size_t old = raw.size();
        raw.resize(old + static_cast<size_t>(got) / sizeof(int16_t));
        std::memcpy(raw.data() + old, buffer, static_cast<size_t>(got) & ~size_t(1));
    }
    ov_clear(&file);
    return ok && ToMixFormat(raw, channels, static_cast<int>(rate), pcm, error);
}

bool DecodeMp3(const char* path, std::vector<int16_t>& pcm, std::string& error) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { mpg123_init(); });
    int status = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &status);
    if (decoder == nullptr) {
        error = "cannot start the MP3 decoder";
        return false;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Ask for 16-bit samples at the file's own rate; SDL resamples later.
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(decoder, path) != MPG123_OK ||
        mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK || channels < 1) {
        error = "not a readable MP3 file";
        mpg123_delete(decoder);
        return false;
    }
    // Hold the format fixed for the whole file.
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, channels, encoding);

    std::vector<int16_t> raw;
    unsigned char buffer[kDecodeChunkBytes];
    bool ok = true;
    for (;;) {
        size_t got = 0;
        int result = mpg123_read(decoder, buffer, sizeof buffer, &got);
        size_t old = raw.size();
        raw.resize(old + got / sizeof(int16_t));
        std::memcpy(raw.data() + old, buffer, got & ~size_t(1));
        if (result == MPG123_DONE)
            break;
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT)
            continue;
        ok = false;
        error = "damaged MP3 data";
        break;
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    return ok && ToMixFormat(raw, channels, static_cast<int>(rate), pcm, error);
}

}  // namespace

bool ConvertToMixFormat(const int16_t* samples, int64_t frames, int channels, int rate,
                        std::vector<int16_t>& pcm) {
    pcm.clear();
    if (channels < 1 || rate <= 0 || frames < 0)
        return false;
    if (frames == 0)
        return true;
    // More than two channels: keep the front left and right ourselves, as
    // SDL's converter only knows a few layouts.
    std::vector<int16_t> front;
    if (channels > 2) {
        front.resize(static_cast<size_t>(frames) * 2);
        for (int64_t f = 0; f < frames; ++f) {
            front[f * 2] = samples[f * channels];
            front[f * 2 + 1] = samples[f * channels + 1];
        }
        samples = front.data();
        channels = 2;
    }
    if (channels == 2 && rate == kMixRate) {
        pcm.assign(samples, samples + frames * 2);
        return true;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate,
                                                 AUDIO_S16SYS, 2, kMixRate);
    if (stream == nullptr)
        return false;
    // SDL's resampler holds back the last few hundred frames and its flush
    // does not give them out: feed silence after the sound and cut the
    // result to the length that the sound has at the mixing rate.
    const int64_t wanted = (frames * kMixRate + rate / 2) / rate;
    const std::vector<int16_t> silence(static_cast<size_t>(kResamplerTailFrames) * channels, 0);
    pcm.reserve(static_cast<size_t>(wanted + kResamplerTailFrames) * 2);
    bool ok = true;
    for (int64_t f = 0; ok && f < frames; f += kConvertChunkFrames) {
        int64_t count = std::min(kConvertChunkFrames, frames - f);
        ok = SDL_AudioStreamPut(stream, samples + f * channels,
                                static_cast<int>(count * channels * sizeof(int16_t))) == 0 &&
             DrainStream(stream, pcm);
    }
    ok = ok &&
         SDL_AudioStreamPut(stream, silence.data(),
                            static_cast<int>(silence.size() * sizeof(int16_t))) == 0 &&
         SDL_AudioStreamFlush(stream) == 0 && DrainStream(stream, pcm);
    SDL_FreeAudioStream(stream);
    pcm.resize(std::min(pcm.size() & ~size_t(1), static_cast<size_t>(wanted) * 2));
    return ok;
}

bool DecodeSoundFile(const char* path, std::vector<int16_t>& pcm, std::string& error) {
    pcm.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    unsigned char magic[4] = {0, 0, 0, 0};
    size_t got = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    if (got == 0) {
        error = "the file is empty";
        return false;
    }
    if (got == sizeof magic && std::memcmp(magic, "OggS", 4) == 0)
        return DecodeVorbis(path, pcm, error);
    // The content decides, whatever the name says; a failure names both.
    if (DecodeMp3(path, pcm, error))
        return true;
    error = "not Ogg Vorbis (it does not start with OggS), and " + error;
    return false;
}
