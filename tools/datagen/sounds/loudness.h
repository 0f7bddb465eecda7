// Loudness as EBU R 128 measures it (with libebur128), for mastering the
// game's sounds and for checking the files afterwards.
#pragma once

#include <vector>

struct LoudnessFigures {
    double integrated = -200.0;     // LUFS, gated, over the whole sound
    double range = 0.0;             // LU, the loudness range (LRA)
    double shortTermHigh = -200.0;  // LUFS, the 90th percentile of short-term loudness
};

// Figures of a stereo sound at 44.1 kHz. A sound shorter than the
// 400 ms block has no gated loudness: its integrated stays at -200.
LoudnessFigures MeasureLoudnessFigures(const std::vector<float>& left,
                                       const std::vector<float>& right);

// The integrated loudness alone, the very figure MeasureLoudnessFigures
// gives, at a fraction of its cost.
double MeasureIntegratedLoudness(const std::vector<float>& left, const std::vector<float>& right);

// The loudness of the whole sound taken as one window: for short effects,
// which the gated measure cannot see. LUFS, -200 for silence.
double MeasureWholeLoudness(const std::vector<float>& left, const std::vector<float>& right);
