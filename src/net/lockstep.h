// The lockstep ledger: for every frame of a networked game, this machine's
// keys and the partner's. Frame N may run once both are known; this machine
// gives its keys `delay` frames ahead, so the partner has time to hear them.
// Frames 0 .. delay - 1 hold no keys on either side.
//
// Plain bookkeeping with no network and no clock, so it can be tested alone.
#pragma once

#include <cstdint>
#include <vector>

#include "net/game_keys.h"

// How many frames the ledger can look back and ahead; far more than the
// largest delay, so a slot is never reused while either side may ask for it.
constexpr int kLedgerFrames = 1024;
// The most frames one input packet carries (the newest ones).
constexpr int kMaxFramesPerPacket = 32;

struct Lockstep {
    int32_t delay = 0;
    int32_t nextFrame = 0;    // the next frame to run
    int32_t localKnown = 0;   // local keys are known for frames below this
    int32_t remoteKnown = 0;  // partner keys are known for frames below this
    int32_t remoteAcked = 0;  // the partner has our keys below this
    std::vector<GameKeys> local = std::vector<GameKeys>(kLedgerFrames, 0);
    std::vector<GameKeys> remote = std::vector<GameKeys>(kLedgerFrames, 0);
};

// A fresh ledger; frames below `delay` are known and empty on both sides.
Lockstep MakeLockstep(int32_t delay);
// This machine's keys for the frame `delay` frames after the next one.
void SubmitLocalKeys(Lockstep& ledger, GameKeys keys);
// Keys the partner sent for frames first .. first + count - 1. Frames out of
// order or already known are ignored; only a run that continues the known
// frames is taken, so a late packet can never change a frame.
void ReceiveRemoteKeys(Lockstep& ledger, int32_t first, const GameKeys* keys, int count);
// The partner says it holds our keys below `frame`.
void ReceiveRemoteAck(Lockstep& ledger, int32_t frame);
bool NextFrameReady(const Lockstep& ledger);
// Both machines' keys of the next frame, merged; moves on to the frame after.
GameKeys TakeNextFrame(Lockstep& ledger);
// Our keys the partner has not confirmed, newest last, at most
// kMaxFramesPerPacket: first frame and count.
void UnconfirmedLocalKeys(const Lockstep& ledger, int32_t& first, int& count);
GameKeys LocalKeysAt(const Lockstep& ledger, int32_t frame);
GameKeys RemoteKeysAt(const Lockstep& ledger, int32_t frame);
