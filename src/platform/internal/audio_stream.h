// Long sounds (the music) are not decoded whole: they play from their file
// through a ring of decoded frames per voice that the streaming thread keeps
// filled ahead of the mixer. The first half second of each is kept decoded,
// so a play starts at once while the thread catches up.
//
// The mixer's side (StreamRestart .. StreamTake) never allocates, opens a
// file or decodes: it copies out of memory that the streaming thread filled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SoundStream;
struct SoundStreamDeleter {
    void operator()(SoundStream* stream) const;
};
using SoundStreamPtr = std::unique_ptr<SoundStream, SoundStreamDeleter>;

// A stream for the file when it is an Ogg Vorbis file at the mixing rate
// (stereo or mono) longer than a few seconds, else null (the caller decodes
// it whole). Reads only the file's header and its first half second.
SoundStreamPtr OpenSoundStream(const char* path);
// Frames of the whole sound at the mixing rate.
int64_t StreamFrameCount(const SoundStream& stream);

// A new play on voice v from the start: its ring is emptied and refilled
// from the file, and a loop goes back to loopStartFrame.
void StreamRestart(SoundStream& stream, int v, bool looping, int64_t loopStartFrame);
// The play on voice v has ended or was halted: no more decoding for it.
void StreamHalt(SoundStream& stream, int v);
// Up to `frames` of the next frames of voice v, interleaved stereo, without
// a copy: *from points at them and the count is returned (at least 1 when
// frames is). Frames the thread has not decoded in time come out as
// silence and are skipped in the file, so the play keeps its timing.
// Consumed once returned: mix them before the next call.
int StreamTake(SoundStream& stream, int v, int frames, const int16_t** from);
// Voice v moves on by `frames` without being heard.
void StreamSkip(SoundStream& stream, int v, int64_t frames);

// The streaming thread runs while a real audio device plays; without one
// (headless, no device) the voices only keep their place and nothing is
// decoded.
void StreamingStart();
void StreamingStop();
// Tests: wakes the thread and waits until it has filled every ring it can.
void StreamingWaitFilled();
