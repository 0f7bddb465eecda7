// Platform services: the only door between the game and the machine.
//
// The game calls these plain functions and nothing else of the machine.
// Two implementations live behind them: an SDL2 window (the real game) and a
// headless one (tests and tools) that draws into the same 640 x 480 software
// back buffer with the same drawing code, so both give the same pixels.
//
// Handles are signed 32-bit numbers; -1 means none or failure. Drawing with
// -1, a failed picture or one still loading draws nothing.
//
// Pixel conventions (all drawing is clipped to the screen, integer maths):
// - PaintBox covers [x1, x2) x [y1, y2); a box with x2 <= x1 or y2 <= y1
//   draws nothing (corners are never swapped). An outline is the edge
//   pixels of that same box, each painted once.
// - BlitImage puts the picture's top-left pixel at (x, y).
// - BlitImageCentred samples the nearest picture pixel: screen pixel
//   (px, py) is taken at its centre (px + 0.5, py + 0.5), turned back about
//   (x, y), divided by the scale and moved to the picture centre
//   (w / 2, h / 2); the picture pixel (floor(u), floor(v)) is drawn if it
//   exists (mirroring: column w - 1 - floor(u)). Scale 1, angle 0, even
//   sizes: top-left at (x - w / 2, y - h / 2). Scale 0.8, 48 x 48: pixels
//   x - 19 .. x + 18 and y - 19 .. y + 18. Odd sizes lean half a pixel to
//   the top-left. The turn is clockwise on screen (y down).
// - Blending mode 1 mixes every channel as (src * a + dst * (255 - a) + 127)
//   / 255 for boxes, pictures and text; amount 128 of 128 grey over black
//   gives 64. ClearBackBuffer and the debug text ignore blending.
// - Text at (x, y): the first glyph's advance box starts at column x and the
//   top of the face's tallest glyphs is row y. The 16-pixel default font
//   keeps every glyph in rows y .. y + 15 (the baseline under row y + 14),
//   the 20-pixel font in rows y .. y + 18. Texts are not antialiased.
// - The debug text is white with a black one-pixel edge; its glyphs start
//   at (1, 1), so the edge starts at (0, 0); one line per 16 rows. It is
//   drawn only on the frame shown by PresentFrame (the back buffer keeps
//   the game's drawing).
#pragma once

#include <cstdint>
#include <string>

using Colour = uint32_t;  // 0x00RRGGBB

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kNoHandle = -1;

// ---- Window and loop -------------------------------------------------------
int ChangeWindowMode(int windowed);  // 1 = windowed (the only mode we run)
int SetKitLogEnabled(int enabled);   // we never write a log file
int SetWindowIconResource(int id);   // 101: the game's own icon
int StartPlatform();                 // 0, or -1 with one line on stderr
int SetWindowBackground(int r, int g, int b);
int SelectBackBuffer(int screen);  // -2: the back buffer
int SetWindowTitle(const char* title);
int PumpMessages();     // nonzero once the window is closed
int ClearDebugText();   // 0
int ClearBackBuffer();  // fills with the window background; 0
int PresentFrame();
int StopPlatform();
// What must happen when the platform has to end the process itself, the
// window gone for good (the display server died, say): called once, on the
// game's thread, before the process ends with status 1. Not from a signal
// handler: it may write files. SIGINT, SIGTERM and SIGHUP do not end the
// process: PumpMessages reports them as a close.
void SetForcedExitHandler(void (*handler)());

// ---- Drawing ---------------------------------------------------------------
Colour MakeColour(int r, int g, int b);  // valid before StartPlatform
int BlitImage(int x, int y, int image, int keyed);
int BlitImageCentred(int x, int y, double scale, double angle, int image, int keyed, int mirrored);
// Corners: (x1, y1) is inside the box, (x2, y2) is the first pixel outside
// it on both axes, so a box from (0,0) to (640,480) covers the whole screen.
int PaintBox(int x1, int y1, int x2, int y2, Colour colour, int filled);
int SetBlending(int mode, int amount);  // 0 opaque; 1 alpha amount/255

// ---- Text ------------------------------------------------------------------
// Texts are UTF-8. The default font is 16 pixels high. Every font is the
// DotGothic16 face ("data/font/DotGothic16-Regular.ttf"); a font made by
// CreateFontToHandle has the size asked for (0 or less: 16) and ignores the
// other settings. Font -1 is the default font. Without the face file no
// text is drawn (one warning).
int PrintText(int x, int y, const char* text, Colour colour, Colour edgeColour);
int PrintFormatted(int x, int y, Colour colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int CreateFontToHandle(const char* name, int size, int thickness, int type, int charset,
                       int edgeSize, int italic, int handle);
int PrintFormattedWithFont(int x, int y, Colour colour, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// ---- Images ----------------------------------------------------------------
// BMP pictures. The colour key (black until set) applies to pictures
// loaded after it. A missing file writes one warning line on stderr.
int SetColourKey(int r, int g, int b);
int LoadImageFile(const char* path, int flags);  // picture, or -1
// Cells row by row, left to right, into handles[0 .. total - 1]; 0, or -1
// (with every handle -1) when the picture cannot be read or cut. While
// background loading is on both return at once, and a failure shows only
// as a handle that never draws.
int LoadImageCells(const char* path, int total, int columns, int rows, int width, int height,
                   int* handles, int flags);

// ---- Sound -----------------------------------------------------------------
constexpr int kPlayOnce = 1;
constexpr int kPlayLoop = 3;
int LoadSoundMemBase(const char* path, int buffers, int shared);
int SetSoundVolume(int volume, int sound);  // 0..255
int SetSoundLoopStartMs(int ms, int sound);
int StartSound(int sound, int mode, int fromStart);
int IsSoundPlaying(int sound);  // 1, 0, or -1
int HaltSound(int sound);

// ---- Background loading ----------------------------------------------------
int SetBackgroundLoading(int on);
int PendingLoadCount();
// 1 while loading, 0 once done (also after a failure), -1 for no handle.
int IsStillLoading(int handle);

// ---- Keyboard and clock ----------------------------------------------------
// keys[k] is 1 while the key with set-1 scan code k is down (A 30, SPACE 57).
int ReadKeyboard(uint8_t keys[256]);
int32_t NowMs();       // milliseconds, masked to 31 bits
void SleepMs(int ms);  // the operating system's sleep

// ---- Files -----------------------------------------------------------------
int FileRead_open(const char* path, int flags);
// 0 when all `size` bytes were read; -1 for a bad handle or a short read.
int FileRead_read(void* buffer, int size, int file);
int CloseKitFile(int file);
int64_t FileRead_size(int file);  // bytes in the file, or -1
// Every file the game names "data/..." (pictures, sounds, maps, the font and
// the icon) is read from this folder instead; empty or null: as named.
void SetDataFolder(const char* folder);

// ---- Fatal errors ----------------------------------------------------------
// A state the game cannot go on from: shows the message over the frame drawn
// so far, waits for a key (or the window's close), runs the game's handler,
// stops the platform and ends the process with status 1. Never returns.
[[noreturn]] void FatalError(const char* message);
// What the game still does on the way out of a fatal error, after the key
// and before the platform stops (the shell writes the save record); null
// for nothing.
void SetFatalErrorHandler(void (*handler)());
// How a fatal error ends the process: std::exit, unless a tool or a test
// puts in its own (it must not return; it may throw). Null restores exit.
void SetFatalErrorExit(void (*exitProcess)(int status));
// ---- Files the game keeps between runs (the save) ---------------------------
// Paths may be relative to the working directory. Every call says what went
// wrong in `reason`, in words fit for a message ("Permission denied", "is a
// folder, not a file").
enum FileStatus : int32_t { kFileOk = 0, kFileMissing = 1, kFileFailed = 2 };
struct FileResult {
    FileStatus status = kFileOk;
    int32_t bytes = 0;  // ReadSmallFile: the bytes read
    std::string reason;
};
// Reads up to `capacity` bytes from the start of the regular file at path,
// through symbolic links. Never blocks: a FIFO, a device or a folder there
// is refused unread (kFileFailed). kFileMissing when nothing is there.
FileResult ReadSmallFile(const char* path, void* buffer, int32_t capacity);
// The folder and every missing parent; kFileOk if it is a folder already.
FileResult MakeFolders(const char* path);
// Replaces the file at path with `size` bytes so that at every moment the
// path holds either the old contents or all of the new (a temporary file
// with a fresh name in the same folder, flushed to disk, then renamed over
// it). The file keeps its mode (and, written by root, its owner). A link is
// followed: the file it leads to is replaced and the link stays. Refused,
// with the old file untouched: a path that is not a regular file, or one
// that is read-only (no write bit for anyone counts as read-only for root).
FileResult WriteFileAtomically(const char* path, const void* bytes, int32_t size);
// A limit on file sizes (ulimit -f) makes a write that passes it fail with
// "File too large", which every writer checks and tells, instead of ending
// the process half-way through a save or an output. StartPlatform does it;
// a tool that writes before (or without) it calls it first.
void TreatFileSizeLimitAsWriteError();
// Holds other copies of the game off a folder until UnlockFolder. Waits a
// few seconds at most; -1 when the folder cannot be locked.
int LockFolder(const char* path);
void UnlockFolder(int lock);
// One line on stderr: "morvisk: " and the formatted text.
void ReportProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Debug text and waiting ------------------------------------------------
int PrintDebugText(const char* text);  // drawn over the frame at each present
int WaitAnyKey();                      // all keys up, then a press or close

// ---- The window's own help -------------------------------------------------
// The window shows the controls card over the frame it shows next and holds
// the game until a key is pressed. The headless platform shows nothing.
int ShowControlsCard();

// ---- Online play -----------------------------------------------------------
// 1: the game keeps running while its window is in the background (an online
// game, where a held window would hold the partner too); 0, the start value:
// an inactive window holds the game. Pause and the controls card still hold.
int SetRunWhileInactive(int on);
