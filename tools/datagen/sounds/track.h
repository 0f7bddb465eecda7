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

// The first frames of the mix, as a track.
Track TakeFrames(const Mix& mix, int64_t frames);

// Cuts the mix to loopFrames and adds everything that rings on past the
// cut onto the start, so that the track played in a loop sounds as if the
// tune went on: the last sample flows into the first.
Track FoldLoop(const Mix& mix, int64_t loopFrames);

// Fades the last frames of the track out to silence.
void FadeOutEnd(Track& track, int64_t frames);

// The track with more appended.
void AppendTrack(Track& track, const Track& more);

// Loudness in dB relative to full scale: a weighting that, like the ear,
// counts bass less and presence more, measured in 400 ms blocks, with the
// quiet blocks (more than 10 dB under the average) left out.
double MeasureLoudness(const Track& track);
double MeasurePeak(const Track& track);  // largest |sample|, linear

// Scales the track to the loudness target in dB, keeping the peak at or
// below ceilingDb; returns the gain used in dB.
double Master(Track& track, double targetDb, double ceilingDb, const char* name);

// Writes Ogg Vorbis (quality 0..1) and MP3 files; false on failure.
bool WriteOggVorbis(const std::string& path, const Track& track, float quality);
bool WriteMp3(const std::string& path, const Track& track, int kbps);
