// morvisk-gen-sounds <data folder>: composes the game's music and sound
// effects and writes them into <data folder>/music.
//
// All music is mastered to one loudness as the game plays it: the title
// theme and the ending are turned down by the game (volumes 200 and 160 of
// 255, that is 10 log10(v / 255) dB), so they are made that much louder
// here. The effects sit a little under the music. Every file is 44.1 kHz
// stereo.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tracks.h"

namespace {

constexpr double kMusicLoudnessDb = -18.0;
constexpr double kEffectLoudnessDb = -20.0;
constexpr double kCeilingDb = -1.0;
constexpr float kVorbisQuality = 0.4f;
constexpr int kMp3Kbps = 128;

// How much the game turns a sound down at the given volume, in dB.
double GameVolumeDb(int volume) { return 10.0 * std::log10(volume / 255.0); }

struct Output {
    const char* file;
    Track (*make)();
    double loudnessDb;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvisk-gen-sounds <data folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "music";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "morvisk-gen-sounds: cannot make %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }

    const Output outputs[] = {
        {"オープニング.ogg", OpeningTheme, kMusicLoudnessDb - GameVolumeDb(200)},
        {"main_bgm.ogg", StageTheme, kMusicLoudnessDb},
        {"ゲームオーバー.ogg", GameOverJingle, kMusicLoudnessDb},
        {"エンディング.ogg", EndingTheme, kMusicLoudnessDb - GameVolumeDb(160)},
        {"jump.ogg", JumpSound, kEffectLoudnessDb},
        {"gusya.mp3", SquishSound, kEffectLoudnessDb + 1.0},
    };
    for (const Output& output : outputs) {
        Track track;
        try {
            track = output.make();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "morvisk-gen-sounds: %s: %s\n", output.file, e.what());
            return 1;
        }
        Master(track, output.loudnessDb, kCeilingDb, output.file);
        const std::string path = (folder / output.file).string();
        const bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
        const bool written =
            mp3 ? WriteMp3(path, track, kMp3Kbps) : WriteOggVorbis(path, track, kVorbisQuality);
        if (!written) {
            std::fprintf(stderr, "morvisk-gen-sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
