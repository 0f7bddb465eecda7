// The game: the main loop in an SDL window.
#include "platform/sdl_host.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "shell/netplay.h"

int main(int argc, char** argv) {
    GameOptions options;
    if (int status = HandleCommandLine(argc, argv, options); status >= 0)
        return status;
    netplay.options = options.net;
    SdlSelect();
    SdlSetRenderer(options.renderer);
    return RunGame();  // -1 (no platform) leaves the process with status 255
}
