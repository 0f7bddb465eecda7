// Writing pictures as files: PNG for screenshots and tool output, 24-bit
// BMP like the game's own data. Used by the tools, tests and benchmarks;
// the game itself writes no pictures.
#pragma once

#include <cstdint>

// `pixels` holds width x height colours as 0xRRGGBB, row by row from the
// top; the top byte is ignored. Both return false when the file cannot be
// written, and leave no partial file behind.
bool WritePngFile(const char* path, int width, int height, const uint32_t* pixels);
bool WriteBmpFile(const char* path, int width, int height, const uint32_t* pixels);
// `rgba` holds width x height pixels of four bytes (red, green, blue,
// alpha), row by row from the top: the desktop icons.
bool WriteRgbaPngFile(const char* path, int width, int height, const uint8_t* rgba);

// Removes what a failed write left at path, if it is a regular file. Any
// other thing there (a device such as /dev/full, a FIFO) was never ours to
// remove: the write only went through it.
void RemovePartialFile(const char* path);
