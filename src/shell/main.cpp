// The game: the main loop in an SDL window.
#include "platform/sdl_host.h"
#include "shell/main_loop.h"

int main() {
    SdlSelect();
    return RunGame();  // -1 (no platform) leaves the process with status 255
}
