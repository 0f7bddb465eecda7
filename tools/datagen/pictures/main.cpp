// morvisk-gen-pictures <data folder>: writes every picture of the game into
// <data folder>/graphic. The same sources always give the same bytes.
// morvisk-gen-pictures --icons <theme folder> <name>: writes the desktop
// icons, <theme folder>/<N>x<N>/apps/<name>.png.
#include <cstdio>
#include <filesystem>
#include <string>

#include "pictures.h"

namespace {

struct Output {
    const char* name;
    pictures::Canvas (*draw)();
};

pictures::Canvas GameOverPlayer2Crushed() { return pictures::DrawGameOver(2); }
pictures::Canvas GameOverPlayer1Crushed() { return pictures::DrawGameOver(1); }

// GAMEOVER_1 is shown when player 2 was crushed, GAMEOVER_2 for player 1.
const Output kOutputs[] = {
    {"jem.bmp", pictures::DrawCharacterSheet},
    {"map.bmp", pictures::DrawTiles},
    {"slime_purple.bmp", pictures::DrawSlimeSheet},
    {"back.bmp", pictures::DrawBack},
    {"flame.bmp", pictures::DrawFlame},
    {"title.bmp", pictures::DrawTitle},
    {"logo.bmp", pictures::DrawLogo},
    {"ending.bmp", pictures::DrawEnding},
    {"GAMEOVER_1.bmp", GameOverPlayer2Crushed},
    {"GAMEOVER_2.bmp", GameOverPlayer1Crushed},
    {"clear.bmp", pictures::DrawClearBadge},
    {"icon.bmp", pictures::DrawIcon},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--icons")
        return pictures::WriteIcons(argv[2], argv[3]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n       %s --icons <theme folder> <name>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "graphic";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const Output& out : kOutputs) {
        const std::string path = (folder / out.name).string();
        if (!pictures::WriteBmp(path, out.draw())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
