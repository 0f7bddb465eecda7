// Xlib ends the process when its connection to the X server breaks
// ("XIO: fatal IO error"), from whatever X call noticed it. Its I/O error
// handler is the one place we get control before that: it runs on the game's
// thread, inside the SDL call that was pumping or presenting, and must not
// return (Xlib would exit) nor call back into SDL or X.
#include "platform/internal/sdl_display.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <X11/Xlib.h>

#include "platform/internal/core.h"

namespace {

constexpr int kLostDisplayStatus = 1;

int OnLostDisplay(Display*) {
    std::fprintf(stderr, "morvisk: the connection to the display was lost\n");
    RunForcedExitHandler();
    std::fflush(stderr);
    // Not exit(): the exit handlers would tear down SDL, which would talk to
    // the display that is gone.
    _exit(kLostDisplayStatus);
}

}  // namespace

void WatchForLostDisplay(const char* videoDriver) {
    if (videoDriver != nullptr && std::strcmp(videoDriver, "x11") == 0)
        XSetIOErrorHandler(OnLostDisplay);
}
