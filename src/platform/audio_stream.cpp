// Streamed sounds: a decoding thread that keeps a ring of frames ahead of
// each playing voice, and the lock-light side that the mixer reads from.
//
// Locks: a stream's own lock guards its voices' rings and is held only to
// copy frames in or out (never while decoding). The mixer takes it inside
// the sound table's lock; the thread never takes the table's lock. The
// thread holds the list lock for a whole pass, so a stream is never freed
// while it is being decoded into.
#include "platform/internal/audio_stream.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/internal/audio.h"

namespace {

constexpr int kVoices = 8;                     // as many as a sound can have
constexpr int64_t kHeadFrames = kMixRate / 2;  // kept decoded: a play starts at once
constexpr int64_t kStreamAboveFrames = 5 * kMixRate;
constexpr int64_t kRingFrames = 65536;  // about 1.5 s of lead per voice
constexpr int64_t kChunkFrames = 4096;  // decoded per step
constexpr int kSilenceFrames = 1024;
// While a voice plays, the thread looks at its ring this often. The ring
// holds about 1.5 s, so a quarter of a second between looks keeps well
// ahead of the mixer, and the thread wakes four times a second instead of
// fifty. With nothing playing it sleeps until a play starts.
constexpr auto kRefillPeriod = std::chrono::milliseconds(250);

const int16_t kSilence[kSilenceFrames * 2] = {};

// The streaming thread's reader of one voice's play.
struct Decoder {
    OggVorbis_File file;
    bool open = false;
    uint64_t playId = 0;   // the play it decodes for
    int64_t position = 0;  // the next frame of the sound it decodes
    bool finished = false;
};

struct StreamVoice {
    // Guarded by the stream's lock.
    uint64_t playId = 0;
    bool active = false;
    bool looping = false;
    int64_t loopStart = 0;
    int64_t headLeft = 0;       // frames of this play still to come from the head
    std::vector<int16_t> ring;  // kRingFrames stereo frames, made at the first play
    int64_t readAt = 0;
    int64_t filled = 0;
    int64_t skip = 0;   // frames played as silence, to drop from what comes
    int64_t taken = 0;  // handed to the mixer, freed at its next call
    // The streaming thread's own.
    Decoder decoder;
};

// The list of streams outlives every sound: the sounds are another file's
// globals, which may end after this file's would have.
struct StreamList {
    std::mutex lock;
    std::vector<SoundStream*> streams;
};
StreamList& List() {
    static StreamList* list = new StreamList;
    return *list;
}
std::thread streamer;
std::atomic<bool> streamerRunning{false};
std::mutex wakeLock;
std::condition_variable wake;
bool stopStreamer = false;
bool wakeAsked = false;   // a play started, or a test waits: pass again at once
uint64_t idlePasses = 0;  // passes that found nothing to do (under wakeLock)
std::condition_variable idle;

}  // namespace

class SoundStream {
public:
    std::string path;
    int64_t frames = 0;
    int channels = 2;
    std::vector<int16_t> head;  // the first frames, stereo
    std::mutex lock;
    StreamVoice voices[kVoices];

    SoundStream() {
        std::lock_guard guard(List().lock);
        List().streams.push_back(this);
    }
    ~SoundStream() {
        std::lock_guard guard(List().lock);
        auto& streams = List().streams;
        streams.erase(std::find(streams.begin(), streams.end(), this));
        for (StreamVoice& voice : voices) {
            if (voice.decoder.open)
                ov_clear(&voice.decoder.file);
        }
    }
};

namespace {

// Reads up to `frames` frames from the file's current place as stereo.
// Returns the frames read; 0 at the end or on damage.
int64_t ReadFrames(OggVorbis_File& file, int channels, int16_t* out, int64_t frames) {
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    int16_t mono[kChunkFrames];
    int64_t done = 0;
    while (done < frames) {
        char* to =
            channels == 2 ? reinterpret_cast<char*>(out + done * 2) : reinterpret_cast<char*>(mono);
        const int64_t want = std::min<int64_t>(frames - done, kChunkFrames);
        int link = 0;
        long got = ov_read(&file, to, int(want * channels * 2), bigEndian, 2, 1, &link);
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break;
        const int64_t count = got / (2 * channels);
        if (channels == 1) {
            for (int64_t i = 0; i < count; ++i)
                out[(done + i) * 2] = out[(done + i) * 2 + 1] = mono[i];
        }
        done += count;
    }
    return done;
}

bool OpenAt(Decoder& decoder, const std::string& path, int64_t position) {
    if (!decoder.open) {
        if (ov_fopen(path.c_str(), &decoder.file) != 0)
            return false;
        decoder.open = true;
    }
    decoder.position = position;
    return ov_pcm_seek(&decoder.file, position) == 0;
}

// Decodes the next chunk of voice v's play into chunk; how many frames.
// A loop goes back to its start; a single play ends at the sound's end.
int64_t DecodeNext(SoundStream& stream, Decoder& decoder, bool looping, int64_t loopStart,
                   int64_t room, int16_t* chunk) {
    int64_t done = 0;
    while (done < room && !decoder.finished) {
        if (decoder.position >= stream.frames) {
            if (!looping) {
                decoder.finished = true;
                break;
            }
            const int64_t to = loopStart < stream.frames ? loopStart : 0;
            if (!OpenAt(decoder, stream.path, to)) {
                decoder.finished = true;
                break;
            }
        }
        const int64_t want = std::min(room - done, stream.frames - decoder.position);
        const int64_t got = ReadFrames(decoder.file, stream.channels, chunk + done * 2, want);
        if (got == 0) {
            // A file shorter than it said: play its missing end as silence.
            std::fill(chunk + done * 2, chunk + (done + want) * 2, 0);
            decoder.position = stream.frames;
            done += want;
            continue;
        }
        decoder.position += got;
        done += got;
    }
    return done;
}

// Copies decoded frames into the ring, after dropping those already played
// as silence.
void Commit(StreamVoice& voice, const int16_t* chunk, int64_t count) {
    const int64_t dropped = std::min(voice.skip, count);
    voice.skip -= dropped;
    count = std::min(count, dropped + kRingFrames - voice.filled);
    for (int64_t i = dropped; i < count; ++i) {
        const int64_t at = (voice.readAt + voice.filled) % kRingFrames;
        voice.ring[at * 2] = chunk[i * 2];
        voice.ring[at * 2 + 1] = chunk[i * 2 + 1];
        ++voice.filled;
    }
}

// One step for one voice: true if it decoded something. `playing` is set
// when the voice has a play to stream.
bool Refill(SoundStream& stream, StreamVoice& voice, int16_t* chunk, bool& playing) {
    uint64_t playId;
    bool looping;
    int64_t loopStart, room, skip;
    {
        std::lock_guard guard(stream.lock);
        if (!voice.active || voice.ring.empty())
            return false;
        playing = true;
        playId = voice.playId;
        looping = voice.looping;
        loopStart = voice.loopStart;
        room = std::min(kRingFrames - voice.filled, kChunkFrames);
        skip = voice.skip;
        voice.skip = 0;
    }
    Decoder& decoder = voice.decoder;
    bool seek = skip > 0;
    if (decoder.playId != playId) {
        decoder.playId = playId;
        decoder.finished = false;
        // The head is in memory: the file takes over after it.
        decoder.position = std::min(kHeadFrames, stream.frames);
        seek = true;
    }
    if (seek && !decoder.finished) {
        // Frames that went by unheard: move past them in one seek.
        int64_t position = decoder.position + skip;
        if (position >= stream.frames && !looping) {
            decoder.finished = true;
        } else {
            const int64_t start = loopStart < stream.frames ? loopStart : 0;
            if (position >= stream.frames)
                position = start + (position - stream.frames) % (stream.frames - start);
            if (!OpenAt(decoder, stream.path, position))
                decoder.finished = true;
        }
    }
    if (decoder.finished || room < kChunkFrames / 2)
        return false;
    const int64_t count = DecodeNext(stream, decoder, looping, loopStart, room, chunk);
    std::lock_guard guard(stream.lock);
    if (voice.playId == playId && voice.active)
        Commit(voice, chunk, count);
    return count > 0;
}

void StreamerMain() {
    std::vector<int16_t> chunk(kChunkFrames * 2);
    std::unique_lock wakeGuard(wakeLock);
    const auto asked = [] { return wakeAsked || stopStreamer; };
    while (!stopStreamer) {
        wakeAsked = false;
        wakeGuard.unlock();
        bool busy = false;
        bool playing = false;
        {
            std::lock_guard guard(List().lock);
            for (SoundStream* stream : List().streams) {
                for (StreamVoice& voice : stream->voices)
                    busy = Refill(*stream, voice, chunk.data(), playing) || busy;
            }
        }
        wakeGuard.lock();
        if (!busy) {
            ++idlePasses;
            idle.notify_all();
            if (playing)
                wake.wait_for(wakeGuard, kRefillPeriod, asked);
            else
                wake.wait(wakeGuard, asked);
        }
    }
    SDL_TLSCleanup();
}

// The frames handed out last time are free for the thread again.
void FreeTaken(StreamVoice& voice) {
    voice.readAt = (voice.readAt + voice.taken) % kRingFrames;
    voice.filled -= voice.taken;
    voice.taken = 0;
}

void WakeStreamer() {
    std::lock_guard guard(wakeLock);
    wakeAsked = true;
    wake.notify_one();
}

}  // namespace

void SoundStreamDeleter::operator()(SoundStream* stream) const { delete stream; }

SoundStreamPtr OpenSoundStream(const char* path) {
    OggVorbis_File file;
    if (path == nullptr || ov_fopen(path, &file) != 0)
        return nullptr;
    const vorbis_info* info = ov_info(&file, -1);
    const int64_t frames = ov_pcm_total(&file, -1);
    if (info == nullptr || info->rate != kMixRate || info->channels < 1 || info->channels > 2 ||
        ov_streams(&file) != 1 || frames <= kStreamAboveFrames) {
        ov_clear(&file);
        return nullptr;
    }
    SoundStreamPtr stream(new SoundStream);
    stream->path = path;
    stream->frames = frames;
    stream->channels = info->channels;
    stream->head.resize(size_t(kHeadFrames) * 2);
    const int64_t got = ReadFrames(file, info->channels, stream->head.data(), kHeadFrames);
    ov_clear(&file);
    if (got != kHeadFrames)
        return nullptr;  // damaged: the whole decode will say so
    return stream;
}

int64_t StreamFrameCount(const SoundStream& stream) { return stream.frames; }

void StreamRestart(SoundStream& stream, int v, bool looping, int64_t loopStartFrame) {
    {
        std::lock_guard guard(stream.lock);
        StreamVoice& voice = stream.voices[v];
        ++voice.playId;
        voice.active = true;
        voice.looping = looping;
        voice.loopStart = loopStartFrame;
        voice.headLeft = std::min(kHeadFrames, stream.frames);
        voice.readAt = voice.filled = voice.skip = voice.taken = 0;
        // Made by the game's thread at the first play, never by the mixer.
        if (streamerRunning && voice.ring.empty())
            voice.ring.assign(size_t(kRingFrames) * 2, 0);
    }
    WakeStreamer();
}

void StreamHalt(SoundStream& stream, int v) {
    std::lock_guard guard(stream.lock);
    stream.voices[v].active = false;
}

int StreamTake(SoundStream& stream, int v, int frames, const int16_t** from) {
    std::lock_guard guard(stream.lock);
    StreamVoice& voice = stream.voices[v];
    FreeTaken(voice);
    if (voice.headLeft > 0) {
        const int64_t at = std::min(kHeadFrames, stream.frames) - voice.headLeft;
        const int count = int(std::min<int64_t>(frames, voice.headLeft));
        *from = stream.head.data() + at * 2;
        voice.headLeft -= count;
        return count;
    }
    if (voice.filled == 0) {
        const int count = std::min(frames, kSilenceFrames);
        *from = kSilence;
        voice.skip += count;
        return count;
    }
    const int count =
        int(std::min<int64_t>({int64_t(frames), voice.filled, kRingFrames - voice.readAt}));
    *from = voice.ring.data() + voice.readAt * 2;
    // They stay counted as filled until the next call, so the thread does
    // not write over them while they are mixed.
    voice.taken = count;
    return count;
}

void StreamSkip(SoundStream& stream, int v, int64_t frames) {
    std::lock_guard guard(stream.lock);
    StreamVoice& voice = stream.voices[v];
    FreeTaken(voice);
    const int64_t fromHead = std::min(frames, voice.headLeft);
    voice.headLeft -= fromHead;
    frames -= fromHead;
    const int64_t fromRing = std::min(frames, voice.filled);
    voice.readAt = (voice.readAt + fromRing) % kRingFrames;
    voice.filled -= fromRing;
    voice.skip += frames - fromRing;
}

void StreamingStart() {
    if (streamerRunning)
        return;
    // A process that ends without closing the window (the display went
    // away and Xlib exits) must not die in std::thread's destructor.
    static const bool stopAtExit = (std::atexit(StreamingStop), true);
    (void)stopAtExit;
    // Plays that began before the thread: their rings are made now, and
    // the thread picks them up where they are.
    {
        std::lock_guard guard(List().lock);
        for (SoundStream* stream : List().streams) {
            std::lock_guard voices(stream->lock);
            for (StreamVoice& voice : stream->voices) {
                if (voice.active && voice.ring.empty())
                    voice.ring.assign(size_t(kRingFrames) * 2, 0);
            }
        }
    }
    stopStreamer = false;
    wakeAsked = false;
    streamer = std::thread(StreamerMain);
    streamerRunning = true;
}

void StreamingStop() {
    if (!streamerRunning)
        return;
    {
        std::lock_guard guard(wakeLock);
        stopStreamer = true;
        wake.notify_one();
    }
    streamer.join();
    streamerRunning = false;
}

void StreamingWaitFilled() {
    if (!streamerRunning)
        return;
    std::unique_lock guard(wakeLock);
    // A pass that began before this call may have missed the latest play.
    const uint64_t wanted = idlePasses + 2;
    // The thread would sleep after each idle pass: ask for every pass.
    while (idlePasses < wanted) {
        wakeAsked = true;
        wake.notify_one();
        idle.wait(guard);
    }
}
