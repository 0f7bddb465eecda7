// morvisk-gen-sounds <data folder> [file...]: composes the game's music
// and sound effects and writes them into <data folder>/music; with file
// names, only those files.
// morvisk-gen-sounds --voices <file>: writes nothing, but prints how loud
// each voice of a tune is on its own, a line each: its name, its integrated
// loudness in LUFS at the tune's mastering gain and that less the whole
// tune's, in LU. The first line is the whole tune ("mix").
//
// All music is mastered to one loudness as the game plays it: the title
// theme and the ending are turned down by the game (volumes 200 and 160 of
// 255, that is 10 log10(v / 255) dB), so they are made that much louder
// here. The effects sit well above the music, so that a jump or a squish
// is heard over the loudest stretches of the stage theme, and every file
// keeps enough headroom that an effect on top of the music never reaches
// full scale. Every file is 44.1 kHz stereo.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "loudness.h"
#include "platform/internal/audio.h"
#include "tracks.h"

namespace {

constexpr double kMusicLufs = -22.0;
constexpr double kEffectLufs = -15.0;
// Music peaks stay under -6 dBFS and effects under -3 dBFS, so that an
// effect over the music stays under -0.5 dBFS.
constexpr double kMusicCeilingDb = -6.0;
constexpr double kEffectCeilingDb = -3.0;
constexpr float kVorbisQuality = 0.4f;

// How much the game turns a sound down at the given volume, in dB.
double GameVolumeDb(int volume) { return 10.0 * std::log10(volume / 255.0); }

struct Output {
    const char* file;
    Track (*make)();
    Measure measure;
    double lufs;
    int64_t loopStart;  // where the game loops it from; -1 if it plays once
};

// The mean of each channel of the file as the game decodes it; false if
// it cannot be read back.
bool DecodedDc(const std::string& path, double dc[2]) {
    std::vector<int16_t> pcm;
    std::string error;
    if (!DecodeSoundFile(path.c_str(), pcm, error) || pcm.size() < 2) {
        std::fprintf(stderr, "morvisk-gen-sounds: cannot read back %s: %s\n", path.c_str(),
                     error.c_str());
        return false;
    }
    double sums[2] = {0.0, 0.0};
    for (size_t i = 0; i < pcm.size(); ++i)
        sums[i % 2] += pcm[i] / 32768.0;
    dc[0] = sums[0] * 2.0 / static_cast<double>(pcm.size());
    dc[1] = sums[1] * 2.0 / static_cast<double>(pcm.size());
    return true;
}

// Writes the track. An MP3 encoder's error at low frequencies is noise of
// its own that can leave a few 1e-4 of DC offset in a short sound, far more
// than the track has; it differs from bit rate to bit rate, so the file is
// written at the first of a few good rates whose decoded mean is near zero
// (or, failing that, at the one that came closest).
bool Write(const std::string& path, const Track& track) {
    const bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    if (!mp3)
        return WriteOggVorbis(path, track, kVorbisQuality);
    constexpr double kMostDc = 5e-5;
    const int rates[] = {128, 160, 192, 224, 256, 320};
    int best = rates[0];
    double bestDc = 1.0;
    for (int kbps : rates) {
        double dc[2];
        if (!WriteMp3(path, track, kbps) || !DecodedDc(path, dc))
            return false;
        const double worst = std::max(std::fabs(dc[0]), std::fabs(dc[1]));
        if (worst < kMostDc)
            return true;
        if (worst < bestDc) {
            bestDc = worst;
            best = kbps;
        }
    }
    return WriteMp3(path, track, best);
}

// The track before mastering, cleared of DC and rumble.
Track Render(const Output& output) {
    Track track = output.make();
    RemoveDc(track, output.loopStart);
    return track;
}

// Prints the loudness of each voice of the tune. Gating makes integrated
// loudness follow a gain exactly, so a voice rendered alone is measured
// unmastered against the unmastered tune, and shown at the tune's gain.
int PrintVoices(const Output& output) {
    if (output.measure != Measure::Integrated) {
        std::fprintf(stderr, "morvisk-gen-sounds: %s is an effect, not a tune of voices\n",
                     output.file);
        return 2;
    }
    ForgetVoices();
    Track track = Render(output);
    const std::vector<std::string> voices = PlayedVoices();
    const double raw = MeasureIntegratedLoudness(track.left, track.right);
    const double gainDb = Master(track, output.measure, output.lufs, kMusicCeilingDb, output.file);
    std::printf("%-8s %6.1f LUFS %+5.1f LU\n", "mix",
                MeasureIntegratedLoudness(track.left, track.right), 0.0);
    KeepSpareBuffer(std::move(track.left));
    KeepSpareBuffer(std::move(track.right));
    for (const std::string& voice : voices) {
        SoloVoice(voice);
        Track alone = Render(output);
        const double loudness = MeasureIntegratedLoudness(alone.left, alone.right);
        KeepSpareBuffer(std::move(alone.left));
        KeepSpareBuffer(std::move(alone.right));
        std::printf("%-8s %6.1f LUFS %+5.1f LU\n", voice.c_str(), loudness + gainDb,
                    loudness - raw);
    }
    SoloVoice("");
    return 0;
}

bool Wanted(const char* file, int argc, char** argv) {
    if (argc <= 2)
        return true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], file) == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "--voices") == 0 && argc != 3)) {
        std::fprintf(stderr,
                     "usage: morvisk-gen-sounds <data folder> [file...]\n"
                     "       morvisk-gen-sounds --voices <file>\n");
        return 2;
    }
    const Output outputs[] = {
        {"オープニング.ogg", OpeningTheme, Measure::Integrated, kMusicLufs - GameVolumeDb(200), 0},
        {"main_bgm.ogg", StageTheme, Measure::Integrated, kMusicLufs, kStageLoopStart},
        {"ゲームオーバー.ogg", GameOverJingle, Measure::Integrated, kMusicLufs, -1},
        {"エンディング.ogg", EndingTheme, Measure::Integrated, kMusicLufs - GameVolumeDb(160), -1},
        {"jump.ogg", JumpSound, Measure::Whole, kEffectLufs, -1},
        // The squish a little under the jump: its thud lands on the music's
        // own peaks at a few moments.
        {"gusya.mp3", SquishSound, Measure::Whole, kEffectLufs - 0.7, -1},
    };
    int unknown = 0;
    for (int i = 2; i < argc; ++i) {
        bool known = false;
        for (const Output& output : outputs)
            known = known || std::strcmp(argv[i], output.file) == 0;
        if (!known) {
            std::fprintf(stderr, "morvisk-gen-sounds: no such sound: %s\n", argv[i]);
            ++unknown;
        }
    }
    if (unknown > 0)
        return 2;
    if (std::strcmp(argv[1], "--voices") == 0) {
        for (const Output& output : outputs) {
            if (!Wanted(output.file, argc, argv))
                continue;
            try {
                return PrintVoices(output);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "morvisk-gen-sounds: %s: %s\n", output.file, e.what());
                return 1;
            }
        }
    }

    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "music";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "morvisk-gen-sounds: cannot make %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const Output& output : outputs) {
        if (!Wanted(output.file, argc, argv))
            continue;
        Track track;
        try {
            track = Render(output);
            Master(track, output.measure, output.lufs,
                   output.measure == Measure::Integrated ? kMusicCeilingDb : kEffectCeilingDb,
                   output.file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "morvisk-gen-sounds: %s: %s\n", output.file, e.what());
            return 1;
        }
        const std::string path = (folder / output.file).string();
        if (!Write(path, track)) {
            std::fprintf(stderr, "morvisk-gen-sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
