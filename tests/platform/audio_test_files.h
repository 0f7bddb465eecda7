// Small sound files made on the spot for the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A sine of `hz` at `amplitude` (0..1) in channel 0; channel 1, if any,
// stays silent. Interleaved int16.
std::vector<int16_t> MakeTone(int rate, int channels, int frames, double hz, double amplitude);

// Encodes interleaved int16 to a file; false on failure.
bool WriteOggFile(const std::string& path, const std::vector<int16_t>& samples, int rate,
                  int channels);
bool WriteMp3File(const std::string& path, const std::vector<int16_t>& samples, int rate,
                  int channels);

// A fresh path in the program's scratch folder.
std::string TempSoundPath(const char* name);
