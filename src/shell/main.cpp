// The game: the main loop in an SDL window.
#include <cstdio>

#include "platform/platform.h"
#include "platform/sdl_host.h"
#include "record/save_path.h"
#include "shell/command_line.h"
#include "shell/game_folders.h"
#include "shell/main_loop.h"
#include "shell/netplay.h"

int main(int argc, char** argv) {
    GameOptions options;
    if (int status = HandleCommandLine(argc, argv, options); status >= 0)
        return status;
    netplay.options = options.net;

    const GameFolders folders = ChooseGameFolders(ReadFolderClues(SdlExecutableFolder()));
    if (folders.data.empty()) {
        std::fprintf(stderr, "%s\n", NoDataMessage(folders).c_str());
        return 1;
    }
    SetDataFolder(folders.data.c_str());
    SetSaveFolder(folders.save);

    SdlSelect();
    SdlSetRenderer(options.renderer);
    return RunGame();  // -1 (no platform) leaves the process with status 255
}
