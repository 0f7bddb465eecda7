// The lockstep ledger.
#include "net/lockstep.h"

#include <algorithm>

namespace {

// Frames wrap around the ring, so frame 1030 shares slot 6 with frame 6.
size_t Slot(int32_t frame) { return static_cast<size_t>(frame) % kLedgerFrames; }

}  // namespace

// All three counters start at delay, so frames 0 .. delay - 1 read as known, with the vectors'
// zero keys; with delay 3, frames 0 to 2 are ready at once.
Lockstep MakeLockstep(int32_t delay) {
    Lockstep ledger;
    ledger.delay = delay;
    ledger.localKnown = delay;
    ledger.remoteKnown = delay;
    ledger.remoteAcked = delay;
    return ledger;
}

// Only the frame at localKnown is taken, so a second call before TakeNextFrame is dropped.
void SubmitLocalKeys(Lockstep& ledger, GameKeys keys) {
    int32_t frame = ledger.nextFrame + ledger.delay;
    if (frame != ledger.localKnown)
        return;  // already given for that frame
    ledger.local[Slot(frame)] = keys & kAllGameKeys;
    ledger.localKnown = frame + 1;
}

void ReceiveRemoteKeys(Lockstep& ledger, int32_t first, const GameKeys* keys, int count) {
    if (count <= 0 || first < 0)
        return;
    // Frames the ledger cannot hold yet: the partner is never that far ahead.
    int32_t limit = ledger.nextFrame + kLedgerFrames / 2;
    // With remoteKnown 10 and first 8, count 5: frames 8 and 9 are skipped, 10 to 12 stored, and
    // remoteKnown becomes 13.
    for (int i = 0; i < count; i++) {
        int32_t frame = first + i;
        if (frame < ledger.remoteKnown)
            continue;
        if (frame != ledger.remoteKnown || frame >= limit)
            break;  // a gap: wait for the frames in between
        ledger.remote[Slot(frame)] = keys[i] & kAllGameKeys;
        ledger.remoteKnown = frame + 1;
    }
}

void ReceiveRemoteAck(Lockstep& ledger, int32_t frame) {
    // The ack never moves backwards, and never past what was actually sent.
    ledger.remoteAcked = std::max(ledger.remoteAcked, std::min(frame, ledger.localKnown));
}

bool NextFrameReady(const Lockstep& ledger) {
    return ledger.nextFrame < ledger.localKnown && ledger.nextFrame < ledger.remoteKnown;
}

GameKeys TakeNextFrame(Lockstep& ledger) {
    size_t slot = Slot(ledger.nextFrame);
    // Both sides' bits are ORed, so both machines get the same value for the frame.
    GameKeys merged = static_cast<GameKeys>(ledger.local[slot] | ledger.remote[slot]);
    ledger.nextFrame++;
    return merged;
}

void UnconfirmedLocalKeys(const Lockstep& ledger, int32_t& first, int& count) {
    // With localKnown 50 and remoteAcked 10, first is 18 and count is 32; count is zero once
    // everything is acked.
    first = std::max(ledger.remoteAcked, ledger.localKnown - kMaxFramesPerPacket);
    count = ledger.localKnown - first;
}

GameKeys LocalKeysAt(const Lockstep& ledger, int32_t frame) { return ledger.local[Slot(frame)]; }
GameKeys RemoteKeysAt(const Lockstep& ledger, int32_t frame) { return ledger.remote[Slot(frame)]; }
