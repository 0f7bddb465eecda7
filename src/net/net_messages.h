// What two machines say to each other, as bytes. Every number is sent
// little-endian; a message that is short or of an unknown kind is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/game_keys.h"

constexpr uint32_t kNetMagic = 0x4B53564D;  // "MVSK"
constexpr uint16_t kNetProtocol = 1;
// A keys message never carries more frames than this.
constexpr size_t kMaxFramesPerPacketOnWire = 64;

enum class MessageKind : uint8_t {
    kHello = 1,  // reliable: who I am and what I play with
    kPing = 2,   // reliable: a time stamp to send back
    kPong = 3,
    kStart = 4,  // reliable, host to guest: the delay; the game begins
    kKeys = 5,   // unreliable: my keys for a run of frames, and what I hold of yours
    kHash = 6,   // reliable: my game state after a frame
    kBye = 7,    // reliable: I am leaving, and why
};

struct HelloMessage {
    uint32_t magic = kNetMagic;
    uint16_t protocol = kNetProtocol;
    std::string version;
    uint64_t dataHash = 0;
    uint64_t startHash = 0;
    uint8_t forcedDelay = 0;  // 0: chosen from the round trip
    uint8_t sharedFlags = 0;  // marks both must have for the game to use them
};

struct KeysMessage {
    int32_t first = 0;  // the frame of keys[0]
    int32_t ack = 0;    // I hold your keys for every frame below this
    std::vector<GameKeys> keys;
};

struct HashMessage {
    int32_t frame = 0;
    uint64_t hash = 0;
};

enum class ByeReason : uint8_t { kQuit = 1, kRefused = 2, kOutOfSync = 3 };

struct NetMessage {
    MessageKind kind{};
    HelloMessage hello;
    uint64_t stamp = 0;  // ping and pong
    uint8_t delay = 0;   // start
    KeysMessage keys;
    HashMessage hash;
    ByeReason bye = ByeReason::kQuit;
    int32_t byeFrame = 0;  // out of step: the frame whose states differ
};

std::vector<uint8_t> EncodeHello(const HelloMessage& hello);
std::vector<uint8_t> EncodeStamp(MessageKind kind, uint64_t stamp);
std::vector<uint8_t> EncodeStart(uint8_t delay);
std::vector<uint8_t> EncodeKeys(const KeysMessage& keys);
std::vector<uint8_t> EncodeHash(const HashMessage& hash);
std::vector<uint8_t> EncodeBye(ByeReason reason, int32_t frame = 0);
// False for anything malformed.
bool DecodeMessage(const uint8_t* bytes, size_t size, NetMessage& message);
