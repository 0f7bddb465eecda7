// Writing sound as an Ogg Vorbis file: the sound generator's encoder, which
// the tests use too for the small files they decode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes `frames` frames of the given channels (one array of float samples
// from -1 to 1 each, all the same length) at `rate` frames a second and
// `quality` from 0 to 1. The same samples always give the same bytes.
// False when the file cannot be written.
bool WriteOggVorbisFile(const std::string& path, const std::vector<const float*>& channels,
                        int64_t frames, int rate, float quality);
