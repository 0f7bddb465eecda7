// A finished piece of sound, its mastering and its files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth.h"

struct Track {
    std::vector<float> left, right;
    int64_t Frames() const { return static_cast<int64_t>(left.size()); }
};

// The first frames of the mix, as a track made of the mix's own left and
// right buffers.
Track TakeFrames(Mix&& mix, int64_t frames);

// Cuts the mix to endFrames and adds everything that rings on past the
// cut onto the loop from loopStart, so that the track played in a loop
// sounds as if the tune went on: the last sample flows into loopStart.
// The track is made of the mix's buffers, as by TakeFrames.
Track FoldLoop(Mix&& mix, int64_t loopStart, int64_t endFrames);

// Fades the last frames of the track out to silence.
void FadeOutEnd(Track& track, int64_t frames);

// The track with more appended.
void AppendTrack(Track& track, const Track& more);

double MeasurePeak(const Track& track);  // largest |sample|, linear

// Takes the DC and the rumble under 20 Hz out of the track. A looping
// track (loopStart >= 0) is filtered as if it had already played its loop
// once, so that its end still flows into its loop start.
void RemoveDc(Track& track, int64_t loopStart);

// How a track's loudness is measured for mastering: music by the gated
// integrated loudness, a short effect as one window over its whole length.
enum class Measure { Integrated, Whole };

// Scales the track to the loudness target in LUFS, keeping the peak at or
// below ceilingDb (a tune by rounding off its rare peaks over it, an
// effect by turning it down); returns the gain used in dB.
double Master(Track& track, Measure measure, double targetLufs, double ceilingDb, const char* name);

// Writes Ogg Vorbis (quality 0..1) and MP3 files; false on failure.
bool WriteOggVorbis(const std::string& path, const Track& track, float quality);
bool WriteMp3(const std::string& path, const Track& track, int kbps);
