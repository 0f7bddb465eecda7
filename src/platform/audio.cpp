// Sounds and the mixer, shared by the SDL and the headless platform.
//
// A short sound is decoded whole into memory (stereo int16 at kMixRate) by
// a loader job; a long one (music) is streamed from its file instead
// (audio_stream.cpp), and its voices only read what the stream hands them.
// Each sound owns a few voices that its plays use in turn, so
// that quick repeats overlap instead of cutting each other off. A halted
// play is stopped at once for the game but fades out over 20 ms in the
// mix, so that music cut on a change of scene does not click. The master
// sum goes through a soft limiter, so that loud moments round off under
// full scale instead of clipping. Mixing is integer arithmetic only, so the
// same calls always give the same samples.
#include "platform/internal/audio.h"
#include "platform/internal/audio_stream.h"
#include "platform/internal/core.h"
#include "platform/internal/handles.h"
#include "platform/internal/loader.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

void (*gSoundEventHook)(const char* event, const char* path, int mode, void* user) = nullptr;
void* gSoundEventUser = nullptr;

namespace {

constexpr int kMaxVoices = 8;
constexpr int kFullVolume = 255;
constexpr int32_t kUnityGain = 65536;  // 16.16 fixed point
constexpr int kMixBlockFrames = 512;
constexpr int kFadeFrames = kMixRate / 50;  // 20 ms
// The master limiter passes everything up to the threshold untouched and
// bends what lies above it smoothly towards the ceiling, which it never
// reaches: -3 dBFS and -0.5 dBFS.
constexpr int32_t kLimitThreshold = 23198;
constexpr int32_t kLimitCeiling = 30935;

enum class SoundState { Loading, Ready, Failed };

struct Voice {
    bool playing = false;
    bool looping = false;
    int64_t position = 0;  // the next frame it plays
    // A halted play still fading out, apart from the play state, so that
    // the voice can start again while its last play dies away.
    int fadeLeft = 0;  // frames of fade still to mix; 0 none
    bool fadeLooping = false;
    int64_t fadePosition = 0;
};

struct Sound {
    std::string path;  // as the game named it, for the sound log
    SoundState state = SoundState::Loading;
    std::vector<int16_t> pcm;  // interleaved L R at kMixRate
    SoundStreamPtr stream;     // instead of pcm, for long sounds
    int64_t frames = 0;
    int32_t gain = kUnityGain;
    int64_t loopStartFrame = 0;
    int voiceCount = 3;
    int nextVoice = 0;
    Voice voices[kMaxVoices];
};

// One lock guards every sound: the game thread starts and stops them, the
// loader thread fills them in, the audio thread mixes them.
std::mutex gAudioLock;
std::vector<std::unique_ptr<Sound>> gSounds;
// Bumped by AudioReset, so that a load finishing after a reset is dropped.
uint64_t gAudioGeneration = 0;

Sound* FindSound(int handle) {
    if (!IsSoundHandle(handle))
        return nullptr;
    size_t index = static_cast<size_t>(handle - kSoundHandleBase);
    return index < gSounds.size() ? gSounds[index].get() : nullptr;
}

// A voice has reached the end of its sound. A loop goes on at the loop
// start (or the beginning, if that lies past the end); a single play stops.
// Returns whether the voice still plays.
bool EndOfPass(const Sound& sound, Voice& voice) {
    if (!voice.looping || sound.frames == 0) {
        voice.playing = false;
        return false;
    }
    voice.position = sound.loopStartFrame < sound.frames ? sound.loopStartFrame : 0;
    return true;
}

void AdvanceVoice(Sound& sound, int v, int64_t frames) {
    Voice& voice = sound.voices[v];
    if (sound.stream && voice.playing)
        StreamSkip(*sound.stream, v, frames);
    while (frames > 0 && voice.playing) {
        if (voice.position >= sound.frames) {
            if (!EndOfPass(sound, voice))
                break;
            // Whole turns of the loop change nothing: skip them at once.
            int64_t period = sound.frames - voice.position;
            frames %= period;
            continue;
        }
        int64_t run = std::min(frames, sound.frames - voice.position);
        voice.position += run;
        frames -= run;
    }
    // A single play that has just played its last frame is over now, not
    // at the next call, so IsSoundPlaying says so at once.
    if (voice.playing && voice.position >= sound.frames)
        EndOfPass(sound, voice);
}

// The next `run` frames of voice v from position on (fewer, if a stream
// hands out less at once).
const int16_t* VoiceFrames(const Sound& sound, int v, int64_t position, int64_t& run) {
    if (!sound.stream)
        return sound.pcm.data() + position * 2;
    const int16_t* from = nullptr;
    run = StreamTake(*sound.stream, v, static_cast<int>(run), &from);
    return from;
}

void MixVoice(Sound& sound, int v, int32_t* mix, int frames) {
    Voice& voice = sound.voices[v];
    int done = 0;
    while (done < frames && voice.playing) {
        if (voice.position >= sound.frames) {
            if (!EndOfPass(sound, voice))
                break;
            continue;
        }
        int64_t run = std::min<int64_t>(frames - done, sound.frames - voice.position);
        const int16_t* from = VoiceFrames(sound, v, voice.position, run);
        int32_t* to = mix + done * 2;
        for (int64_t k = 0; k < run * 2; ++k) {
            // |sample * gain| <= 32768 * 65536 fits in 32 bits.
            to[k] += (static_cast<int32_t>(from[k]) * sound.gain) >> 16;
        }
        voice.position += run;
        done += static_cast<int>(run);
    }
    if (voice.playing && voice.position >= sound.frames)
        EndOfPass(sound, voice);
}

// Mixes what is left of a halted play, its level falling in a straight
// line to silence.
// A streamed voice's fade reads on in its ring, where the halted play left
// off.
void MixFade(Sound& sound, int v, int32_t* mix, int frames) {
    Voice& voice = sound.voices[v];
    int k = 0;
    while (k < frames && voice.fadeLeft > 0) {
        if (voice.fadePosition >= sound.frames) {
            if (!voice.fadeLooping) {
                voice.fadeLeft = 0;
                break;
            }
            voice.fadePosition = sound.loopStartFrame < sound.frames ? sound.loopStartFrame : 0;
        }
        int64_t run = std::min<int64_t>(
            {int64_t(frames - k), int64_t(voice.fadeLeft), sound.frames - voice.fadePosition});
        const int16_t* from = VoiceFrames(sound, v, voice.fadePosition, run);
        for (int64_t i = 0; i < run; ++i, ++k) {
            const int32_t gain =
                static_cast<int32_t>(int64_t(sound.gain) * voice.fadeLeft / kFadeFrames);
            mix[k * 2] += (static_cast<int32_t>(from[i * 2]) * gain) >> 16;
            mix[k * 2 + 1] += (static_cast<int32_t>(from[i * 2 + 1]) * gain) >> 16;
            ++voice.fadePosition;
            --voice.fadeLeft;
        }
    }
}

// The soft limiter of the master sum: the identity up to the threshold,
// then a curve of slope 1 at the threshold that flattens towards the
// ceiling, so the output never reaches it.
int16_t Limit(int32_t value) {
    const int64_t size = value < 0 ? -int64_t(value) : value;
    if (size <= kLimitThreshold)
        return static_cast<int16_t>(value);
    const int64_t over = size - kLimitThreshold;
    const int64_t room = kLimitCeiling - kLimitThreshold;
    const auto limited = static_cast<int16_t>(kLimitThreshold + over * room / (over + room));
    return value < 0 ? static_cast<int16_t>(-limited) : limited;
}

void ReportSoundEvent(const char* event, const std::string& path, int mode) {
    if (gSoundEventHook)
        gSoundEventHook(event, path.c_str(), mode, gSoundEventUser);
}

int AddSound(std::unique_ptr<Sound> sound) {
    if (gSounds.size() >= static_cast<size_t>(kHandleRange))
        return kNoHandle;
    gSounds.push_back(std::move(sound));
    return kSoundHandleBase + static_cast<int>(gSounds.size() - 1);
}

}  // namespace

int32_t SoundVolumeGain(int volume) {
    if (volume <= 0)
        return 0;
    if (volume >= kFullVolume)
        return kUnityGain;
    // The volume scale is in decibels: 10 * log10(volume / 255) dB.
    double decibels = 10.0 * std::log10(volume / double(kFullVolume));
    double factor = std::pow(10.0, decibels / 20.0);
    return static_cast<int32_t>(std::lround(factor * kUnityGain));
}

int LoadSoundMemBase(const char* path, int buffers, int shared) {
    (void)shared;  // every sound has its own data
    if (path == nullptr)
        return kNoHandle;
    auto sound = std::make_unique<Sound>();
    sound->path = path;
    sound->voiceCount = std::clamp(buffers, 1, kMaxVoices);
    int handle;
    uint64_t generation;
    {
        std::lock_guard lock(gAudioLock);
        handle = AddSound(std::move(sound));
        generation = gAudioGeneration;
    }
    if (handle == kNoHandle)
        return kNoHandle;

    std::string file = GameFilePath(path);
    LoaderSubmit([handle, generation, file] {
        std::vector<int16_t> pcm;
        std::string error;
        SoundStreamPtr stream = OpenSoundStream(file.c_str());
        bool decoded = stream != nullptr || DecodeSoundFile(file.c_str(), pcm, error);
        if (!decoded)
            std::fprintf(stderr, "warning: cannot load sound %s: %s\n", file.c_str(),
                         error.c_str());
        std::lock_guard lock(gAudioLock);
        if (generation != gAudioGeneration)
            return;
        Sound* sound = FindSound(handle);
        if (sound == nullptr)
            return;
        if (decoded) {
            sound->pcm = std::move(pcm);
            sound->frames =
                stream ? StreamFrameCount(*stream) : static_cast<int64_t>(sound->pcm.size() / 2);
            sound->stream = std::move(stream);
            sound->state = SoundState::Ready;
        } else {
            sound->state = SoundState::Failed;
        }
    });
    return handle;
}

int SoundFromPcm(const char* name, const int16_t* frames, int64_t frameCount) {
    if (frameCount < 0 || (frameCount > 0 && frames == nullptr))
        return kNoHandle;
    auto sound = std::make_unique<Sound>();
    sound->path = name ? name : "";
    sound->pcm.assign(frames, frames + frameCount * 2);
    sound->frames = frameCount;
    sound->state = SoundState::Ready;
    std::lock_guard lock(gAudioLock);
    return AddSound(std::move(sound));
}

// Volume and loop start are stored whatever the state: a sound still loading
// keeps them and they are in force from its first play.
int SetSoundVolume(int volume, int handle) {
    std::lock_guard lock(gAudioLock);
    Sound* sound = FindSound(handle);
    if (sound == nullptr)
        return -1;
    sound->gain = SoundVolumeGain(volume);
    return 0;
}

int SetSoundLoopStartMs(int ms, int handle) {
    std::lock_guard lock(gAudioLock);
    Sound* sound = FindSound(handle);
    if (sound == nullptr)
        return -1;
    sound->loopStartFrame = std::max<int64_t>(0, int64_t(ms) * kMixRate / 1000);
    return 0;
}

// Every play starts at the beginning of the sound (the game always asks for
// that), on the next voice in turn, cutting off whatever that voice played.
int StartSound(int handle, int mode, int fromStart) {
    (void)fromStart;
    std::string path;
    int result = -1;
    {
        std::lock_guard lock(gAudioLock);
        Sound* sound = FindSound(handle);
        if (sound == nullptr)
            return -1;
        path = sound->path;
        if (sound->state == SoundState::Ready) {
            const int v = sound->nextVoice;
            Voice& voice = sound->voices[v];
            sound->nextVoice = (sound->nextVoice + 1) % sound->voiceCount;
            voice.position = 0;
            voice.looping = mode == kPlayLoop;
            voice.playing = sound->frames > 0;
            if (sound->stream) {
                // A stream's voice has one ring: the new play ends the fade.
                voice.fadeLeft = 0;
                StreamRestart(*sound->stream, v, voice.looping, sound->loopStartFrame);
            }
            result = 0;
        }
    }
    ReportSoundEvent("start", path, mode);
    return result;
}

int IsSoundPlaying(int handle) {
    std::lock_guard lock(gAudioLock);
    Sound* sound = FindSound(handle);
    if (sound == nullptr || sound->state != SoundState::Ready)
        return -1;
    for (int v = 0; v < sound->voiceCount; ++v) {
        if (sound->voices[v].playing)
            return 1;
    }
    return 0;
}

int HaltSound(int handle) {
    std::string path;
    int result;
    {
        std::lock_guard lock(gAudioLock);
        Sound* sound = FindSound(handle);
        if (sound == nullptr)
            return -1;
        path = sound->path;
        for (int v = 0; v < kMaxVoices; ++v) {
            Voice& voice = sound->voices[v];
            if (voice.playing) {
                voice.fadeLeft = kFadeFrames;
                voice.fadeLooping = voice.looping;
                voice.fadePosition = voice.position;
            }
            voice.playing = false;
            if (sound->stream)
                StreamHalt(*sound->stream, v);
        }
        result = sound->state == SoundState::Ready ? 0 : -1;
    }
    ReportSoundEvent("halt", path, 0);
    return result;
}

int SoundStillLoading(int handle) {
    std::lock_guard lock(gAudioLock);
    Sound* sound = FindSound(handle);
    return sound != nullptr && sound->state == SoundState::Loading ? 1 : 0;
}

void MixerRender(int16_t* out, int frames) {
    if (frames <= 0)
        return;
    std::lock_guard lock(gAudioLock);
    if (out == nullptr) {
        for (auto& sound : gSounds) {
            if (sound->state != SoundState::Ready)
                continue;
            for (int v = 0; v < kMaxVoices; ++v) {
                AdvanceVoice(*sound, v, frames);
                sound->voices[v].fadeLeft = std::max(0, sound->voices[v].fadeLeft - frames);
            }
        }
        return;
    }
    int32_t mix[kMixBlockFrames * 2];
    for (int done = 0; done < frames; done += kMixBlockFrames) {
        int count = std::min(kMixBlockFrames, frames - done);
        std::fill(mix, mix + count * 2, 0);
        for (auto& sound : gSounds) {
            if (sound->state != SoundState::Ready)
                continue;
            for (int v = 0; v < kMaxVoices; ++v) {
                MixVoice(*sound, v, mix, count);
                MixFade(*sound, v, mix, count);
            }
        }
        for (int k = 0; k < count * 2; ++k)
            out[done * 2 + k] = Limit(mix[k]);
    }
}

void AudioReset() {
    std::lock_guard lock(gAudioLock);
    gSounds.clear();
    ++gAudioGeneration;
    gSoundEventHook = nullptr;
    gSoundEventUser = nullptr;
}
