// Online play from the game's side.
#include "shell/netplay.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "record/save_record.h"
#include "shell/main_loop.h"
#include "shell/scenes.h"
#include "shell/shell_state.h"
#include "stage/character.h"
#include "stage/stage.h"

#ifndef MORVISK_VERSION
// This is the version sent in the handshake identity. A build that does not supply one reports
// "0".
#define MORVISK_VERSION "0"
#endif

Netplay netplay;

namespace {

// The pictures and maps: what the game's state and frames depend on, so two
// machines play one game only with the same. The music changes neither.
constexpr const char* kDataFiles[] = {
    "data/graphic/slime_purple.bmp", "data/graphic/flame.bmp",  "data/graphic/GAMEOVER_1.bmp",
    "data/graphic/GAMEOVER_2.bmp",   "data/graphic/ending.bmp", "data/graphic/logo.bmp",
    "data/graphic/title.bmp",        "data/graphic/back.bmp",   "data/graphic/clear.bmp",
    "data/graphic/jem.bmp",          "data/graphic/map.bmp",    "data/fmf/easy.fmf",
    "data/fmf/middle.fmf",           "data/fmf/hardest.fmf",
};
constexpr int kReadChunk = 64 * 1024;

// The path is hashed with its terminating NUL so that names and contents cannot run together. A
// file that cannot be opened adds "-", so it hashes differently from an empty file.
uint64_t HashFile(uint64_t hash, const char* path) {
    hash = NetHashBytes(hash, path, std::strlen(path) + 1);
    int file = FileRead_open(path, 0);
    if (file == kNoHandle)
        return NetHashBytes(hash, "-", 1);
    int64_t left = FileRead_size(file);
    // The buffer is static, so it is shared by every call rather than placed on the stack.
    static char chunk[kReadChunk];
    while (left > 0) {
        int size = left < kReadChunk ? static_cast<int>(left) : kReadChunk;
        // A nonzero result stops the reading. The hash then covers only the chunks read so far,
        // and the file is still closed.
        if (FileRead_read(chunk, size, file) != 0)
            break;
        hash = NetHashBytes(hash, chunk, static_cast<size_t>(size));
        left -= size;
    }
    CloseKitFile(file);
    return hash;
}

uint64_t DataHash() {
    uint64_t hash = kNetHashSeed;
    for (const char* path : kDataFiles)
        hash = HashFile(hash, path);
    return hash;
}

// The value's raw bytes are hashed, so both machines need the same type sizes and byte order for
// the hashes to agree.
template <typename T>
uint64_t Mix(uint64_t hash, T value) {
    return NetHashBytes(hash, &value, sizeof value);
}

// The fields are mixed in a fixed order. A field left out of this list is not compared between the
// machines.
uint64_t MixCharacter(uint64_t h, const Character& c) {
    h = Mix(h, c.deathFrames);
    h = Mix(h, c.x);
    h = Mix(h, c.y);
    h = Mix(h, c.scroll);
    h = Mix(h, c.leftHeld);
    h = Mix(h, c.rightHeld);
    h = Mix(h, c.jumpPressed);
    h = Mix(h, c.jumpsLeft);
    h = Mix(h, c.vy);
    h = Mix(h, c.vx);
    h = Mix(h, c.crushed);
    h = Mix(h, c.atGoal);
    h = Mix(h, c.animFrames);
    return Mix(h, c.pose);
}

// The keyboard, read now.
GameKeys KeyboardNow(int32_t, void*) {
    uint8_t keys[256] = {};
    ReadKeyboard(keys);
    return GameKeysFromKeyboard(keys);
}

// The window stays alive and shows the last frame, held, with a note; the
// back buffer is not touched.
bool ShowWaiting(void*) {
    // A false return tells the waiting code to give up once the window has been asked to close.
    if (PumpMessages() != 0)
        return false;
    ClearDebugText();
    PrintDebugText("waiting for partner…");
    PresentFrame();
    return true;
}

void Say(const std::string& text) { std::fprintf(stderr, "morvisk: %s\n", text.c_str()); }

}  // namespace

// The scene, the frame counter, the stage fields and both characters are hashed in a fixed order.
// The partner must hash the same fields in the same order.
uint64_t GameStateHash() {
    uint64_t h = kNetHashSeed;
    h = Mix(h, shell.currentScene);
    h = Mix(h, shell.frameCounter);
    h = Mix(h, stage.scroll);
    h = Mix(h, stage.stageStopped);
    h = Mix(h, stage.firstCharacterCrushed);
    h = Mix(h, stage.difficulty);
    h = MixCharacter(h, stage.player1);
    return MixCharacter(h, stage.player2);
}

bool StartNetplay() {
    if (netplay.options.role == NetRole::kNone)
        return true;
    // Defaults are filled in only where a hook is unset, so a runner's own hooks survive.
    if (!netplay.hooks.localKeys)
        netplay.hooks.localKeys = KeyboardNow;
    if (!netplay.hooks.idle)
        netplay.hooks.idle = ShowWaiting;
    // Two windows, two people: one of them is always in the background.
    SetRunWhileInactive(1);
    if (netplay.options.role == NetRole::kHost)
        Say("waiting for a partner on UDP port " + std::to_string(netplay.options.port));
    NetIdentity identity;
    identity.version = MORVISK_VERSION;
    identity.dataHash = DataHash();
    // This hash is taken from the state before connecting, so both games must start from identical
    // state.
    identity.startHash = GameStateHash();
    // The opening may be skipped only where both players have watched it.
    identity.sharedFlags = saveRecord.openingSeen ? 1 : 0;
    std::string error;
    if (!NetOpen(netplay.options, identity, netplay.hooks.idle, netplay.hooks.user, error)) {
        Say("online play: " + error);
        // RunGame then skips the loop, and StopNetplay returns this status.
        netplay.exitStatus = kNetFailureStatus;
        return false;
    }
    netplay.ownOpeningSeen = saveRecord.openingSeen;
    // Bit 0 of the shared flags becomes this run's mark. The machine's own mark is kept in
    // ownOpeningSeen and restored by StopNetplay.
    saveRecord.openingSeen = NetSharedFlags() & 1;
    Say("online play: connected, " + std::to_string(NetDelay()) + " frames of delay");
    netplay.framesExchanged = 0;
    // Both games begin at the title with everything loaded, whatever each
    // machine's loading took; the partner holds meanwhile.
    while (PendingLoadCount() != 0) {
        // When the idle hook gives up here, StartNetplay fails with exitStatus left unchanged.
        if (!netplay.hooks.idle(netplay.hooks.user))
            return false;
    }
    return true;
}

int AwaitNetFrame() {
    if (netplay.options.role == NetRole::kNone)
        return 0;
    // The local keys are for a frame that lies the delay ahead. With a delay of 3 after 10
    // exchanged frames, they are for frame 13.
    int32_t ahead = netplay.framesExchanged + NetDelay();
    GameKeys local = netplay.hooks.localKeys(ahead, netplay.hooks.user);
    GameKeys merged = 0;
    if (!NetNextFrameKeys(local, merged, netplay.hooks.idle, netplay.hooks.user))
        return 1;
    // The merged keys land in netplay.keys, which NetFrameKeyboard hands to UpdateKeyHoldCounters
    // in place of the keyboard.
    KeyboardFromGameKeys(merged, netplay.keys);
    netplay.framesExchanged++;
    return 0;
}

bool NetFrameKeyboard(uint8_t keys[256]) {
    if (netplay.options.role == NetRole::kNone)
        return false;
    std::memcpy(keys, netplay.keys, sizeof netplay.keys);
    return true;
}

void ReportNetFrame() {
    if (netplay.options.role == NetRole::kNone)
        return;
    // AwaitNetFrame raises the count before the frame runs, so the frame just run is one less. The
    // first frame reports as frame 0.
    NetReportState(netplay.framesExchanged - 1, GameStateHash());
}

int StopNetplay() {
    if (netplay.options.role == NetRole::kNone)
        return 0;
    NetClose();
    if (netplay.ownOpeningSeen)  // this player's own mark is kept
        saveRecord.openingSeen = 1;
    NetEnd end = NetEndReason();
    if (end == NetEnd::kPartnerLeft || end == NetEnd::kPartnerSilent)
        Say("online play: " + NetEndMessage());
    if (end == NetEnd::kOutOfSync) {
        // The replay file is named after the frame where the two games went out of step.
        std::string path = "morvisk-out-of-step-" + std::to_string(NetOutOfSyncFrame()) + ".replay";
        Say("online play: " + NetEndMessage() + "; both machines' keys are in " + path);
        if (!NetWriteKeyLog(path))
            Say("cannot write " + path);
        netplay.exitStatus = kNetFailureStatus;
    }
    // The status is 0 unless connecting failed or the games went out of step.
    return netplay.exitStatus;
}
