// The SDL window's display connection, watched for loss.
#pragma once

// On the X11 video driver, a lost connection to the X server (killed,
// crashed, the session ended) no longer ends the process from inside Xlib
// straight away: the forced-exit handler runs first (SetForcedExitHandler),
// then the process ends with status 1 and one line on stderr. Other drivers
// are left as they are.
void WatchForLostDisplay(const char* videoDriver);
