// The real game's platform: an SDL2 window, audio device and keyboard.
#pragma once

// Makes the next StartPlatform open the SDL window. Also picks the working
// directory: if ./data is missing, the folder of the executable is used.
void SdlSelect();
