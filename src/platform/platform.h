// Platform services: the only door between the game and the machine.
//
// The game calls these plain functions and nothing else of the machine.
// Two implementations live behind them: an SDL2 window (the real game) and a
// headless one (tests and tools) that draws into the same 640 x 480 software
// back buffer with the same drawing code, so both give the same pixels.
//
// Handles are signed 32-bit numbers; -1 means none or failure.
#pragma once

#include <cstdint>

using Colour = uint32_t;  // 0x00RRGGBB

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kNoHandle = -1;

// ---- Window and loop -------------------------------------------------------
int ChangeWindowMode(int windowed);    // 1 = windowed (the only mode we run)
int SetKitLogEnabled(int enabled);     // we never write a log file
int SetWindowIconResource(int id);     // 101: the game's own icon
int StartPlatform();                   // 0, or -1 with one line on stderr
int SetWindowBackground(int r, int g, int b);
int SelectBackBuffer(int screen);      // -2: the back buffer
int SetWindowTitle(const char* title);
int PumpMessages();                    // nonzero once the window is closed
int ClearDebugText();                  // 0
int ClearBackBuffer();                 // fills with the window background; 0
int PresentFrame();
int StopPlatform();

// ---- Drawing ---------------------------------------------------------------
Colour MakeColour(int r, int g, int b);  // valid before StartPlatform
int BlitImage(int x, int y, int image, int keyed);
int BlitImageCentred(int x, int y, double scale, double angle, int image,
                     int keyed, int mirrored);
// Corners: (x1, y1) is inside the box, (x2, y2) is the first pixel outside
// it on both axes, so a box from (0,0) to (640,480) covers the whole screen.
int PaintBox(int x1, int y1, int x2, int y2, Colour colour, int filled);
int SetBlending(int mode, int amount);   // 0 opaque; 1 alpha amount/255

// ---- Text ------------------------------------------------------------------
// Texts are UTF-8. The default font is 16 pixels high.
int PrintText(int x, int y, const char* text, Colour colour, Colour edgeColour);
int PrintFormatted(int x, int y, Colour colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int CreateFontToHandle(const char* name, int size, int thickness, int type,
                       int charset, int edgeSize, int italic, int handle);
int PrintFormattedWithFont(int x, int y, Colour colour, int font,
                           const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// ---- Images ----------------------------------------------------------------
int SetColourKey(int r, int g, int b);  // applies to images loaded after it
int LoadImageFile(const char* path, int flags);
int LoadImageCells(const char* path, int total, int columns, int rows,
                   int width, int height, int* handles, int flags);

// ---- Sound -----------------------------------------------------------------
constexpr int kPlayOnce = 1;
constexpr int kPlayLoop = 3;
int LoadSoundMemBase(const char* path, int buffers, int shared);
int SetSoundVolume(int volume, int sound);        // 0..255
int SetSoundLoopStartMs(int ms, int sound);
int StartSound(int sound, int mode, int fromStart);
int IsSoundPlaying(int sound);                    // 1, 0, or -1
int HaltSound(int sound);

// ---- Background loading ----------------------------------------------------
int SetBackgroundLoading(int on);
int PendingLoadCount();
int IsStillLoading(int handle);   // nonzero while loading

// ---- Keyboard and clock ----------------------------------------------------
// keys[k] is 1 while the key with set-1 scan code k is down (A 30, SPACE 57).
int ReadKeyboard(uint8_t keys[256]);
int32_t NowMs();                  // milliseconds, masked to 31 bits
void SleepMs(int ms);             // the operating system's sleep

// ---- Files -----------------------------------------------------------------
int FileRead_open(const char* path, int flags);
int FileRead_read(void* buffer, int size, int file);  // -1 on failure
int CloseKitFile(int file);
int64_t FileRead_size(int file);  // bytes in the file, or -1

// ---- Debug text and waiting ------------------------------------------------
int PrintDebugText(const char* text);   // drawn over the frame at each present
int WaitAnyKey();                       // all keys up, then a press or close
