// A game of two machines over the network, in lockstep: each frame runs on
// both only once both machines' keys for it are known, so the same keys
// give the same game on each side. The transport is ENet (UDP): reliable
// messages for the hand-shake, the state checks and the goodbye, and
// redundant unreliable packets for the keys.
//
// One thread of its own keeps the connection serviced, so a machine whose
// game is held (window in the background, paused) still answers.
#pragma once

#include <cstdint>
#include <string>

#include "net/game_keys.h"

constexpr uint16_t kDefaultNetPort = 7777;
constexpr int kMinNetDelay = 2;  // frames, when chosen from the round trip
constexpr int kMaxNetDelay = 8;
constexpr int kMaxForcedNetDelay = 30;
constexpr int kNetSilenceMs = 5000;  // a partner unheard this long is gone
constexpr int kNetHashInterval = 60;

enum class NetRole { kNone, kHost, kGuest };

struct NetOptions {
    NetRole role = NetRole::kNone;
    std::string address;  // guest: the host to join
    uint16_t port = kDefaultNetPort;
    int forcedDelay = 0;  // 0: from the measured round trip
};

// What both machines must share to play one game.
struct NetIdentity {
    std::string version;
    uint64_t dataHash = 0;
    uint64_t startHash = 0;
    uint8_t sharedFlags = 0;  // bits that count only where both machines have them
};

enum class NetEnd { kNone, kLocalQuit, kPartnerLeft, kPartnerSilent, kRefused, kOutOfSync };

// Called about every 10 ms while the session waits (for a partner to
// connect, or for the partner's keys); false gives up (the window closed).
using NetIdleFn = bool (*)(void* user);

// "PORT": 1 to 65535.
bool ParseNetPort(const std::string& text, uint16_t& port);
// "HOST" or "HOST:PORT"; without a port, `port` keeps its value.
bool ParseNetHost(const std::string& text, std::string& host, uint16_t& port);

// Connects (host: waits for one partner), checks that both play the same
// game, and agrees on the delay. False with `error` saying why.
bool NetOpen(const NetOptions& options, const NetIdentity& identity, NetIdleFn idle, void* user,
             std::string& error);
bool NetSessionRunning();  // open and not ended
int32_t NetDelay();
// The identity's shared flags that both machines have.
uint8_t NetSharedFlags();
// The merged keys of the next frame. `localAhead` is this machine's keys for
// the frame `delay` frames later. Waits for the partner's keys, calling
// idle(user) meanwhile. False once the session has ended (merged is then
// this machine's keys alone).
bool NetNextFrameKeys(GameKeys localAhead, GameKeys& merged, NetIdleFn idle, void* user);
// The game state after frame `frame` (the count of frames run before it);
// every kNetHashInterval frames it is compared with the partner's.
void NetReportState(int32_t frame, uint64_t hash);
NetEnd NetEndReason();
std::string NetEndMessage();
int32_t NetOutOfSyncFrame();
// Writes both machines' keys of every frame run so far as a replay.
bool NetWriteKeyLog(const std::string& path);
// Says goodbye (unless the session already ended), stops the thread and
// frees everything; safe to call at any time, and more than once.
void NetClose();

// FNV-1a, the hash both sides use for data and state.
uint64_t NetHashBytes(uint64_t hash, const void* bytes, size_t size);
constexpr uint64_t kNetHashSeed = 1469598103934665603ull;
