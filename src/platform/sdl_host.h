// The real game's platform: an SDL2 window, audio device and keyboard.
#pragma once

#include <string>

// Makes the next StartPlatform open the SDL window.
void SdlSelect();

// `morvisk --keys`: reads keys.conf (warning about its bad lines on stderr)
// and prints the keys in force, the pads' and the window's controls on
// stdout. Returns the exit status: 0, or 1 if stdout could not be written.
int SdlPrintKeys();

// How frames reach the window. Auto uses the window's own surface unless
// the window is scaled and OpenGL runs on a real GPU; Software always uses
// the window surface (no OpenGL at all); Gpu always SDL's accelerated
// renderer.
enum class SdlRenderer { Auto, Software, Gpu };
// Takes effect at the next StartPlatform.
void SdlSetRenderer(SdlRenderer renderer);
// "auto", "software" or "gpu"; false for anything else.
bool SdlParseRenderer(const char* name, SdlRenderer* renderer);

// The folder that holds the running executable (with a trailing slash), or
// "" when the system cannot tell.
std::string SdlExecutableFolder();
