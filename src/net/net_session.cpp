// The session of a networked game: ENet connection, hand-shake, the
// service thread and the lockstep of both machines' keys.
#include "net/net_session.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "net/lockstep.h"
#include "net/net_messages.h"

namespace {

// Two ENet channels: the reliable one for the hand-shake, hashes, pongs and goodbyes, and the keys
// channel for unsequenced keys packets. Host creation and connect both ask for this count.
constexpr int kChannels = 2;
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kKeysChannel = 1;
// Each enet_host_service call blocks at most this long, so every loop checks its deadline, idle
// callback or stop flag every few milliseconds.
constexpr int kServiceSliceMs = 2;
constexpr int kIdleEveryMs = 10;
constexpr int kResendEveryMs = 8;      // unconfirmed keys go out again this often
constexpr int kKeepAliveEveryMs = 50;  // an empty keys packet, so silence means gone
// Each wait for one hand-shake message (hello, pong or start) gets this long, and the timer starts
// over for the next message.
constexpr int kHandshakeTimeoutMs = 10000;
constexpr int kConnectTimeoutMs = 30000;  // the host may still be starting
// An odd count gives a single middle sample for the median: with 5 sorted samples, index 2.
constexpr int kPingRounds = 5;
// DisconnectGently waits this long for the partner to confirm the disconnect, then resets the
// peer.
constexpr int kGoodbyeMs = 1000;
// How long a machine that leaves goes on sending its last keys until the
// partner has them all: the partner may still need them for frames it has
// not run, and a goodbye can overtake keys that a lossy link dropped.
constexpr int kLastKeysMs = 2000;
// One frame at 60 frames per second, about 16.67 ms, used to turn a round trip into frames.
constexpr double kFrameMs = 1000.0 / 60.0;

using Clock = std::chrono::steady_clock;

// Only differences and deadlines are taken from it, so the steady clock's epoch does not matter.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// One entry of the key log, with each side's keys kept apart so the replay can show who pressed
// what.
struct FrameKeys {
    GameKeys local;
    GameKeys remote;
};

// Everything of one session, with its start values. The service thread and
// the game's thread share it under `sessionLock`; ENet itself is touched by
// one thread at a time: the game's while opening and closing, the service
// thread in between.
struct NetSession {
    // Set only once enet_initialize succeeded, so FreeEnet calls enet_deinitialize only to match
    // it.
    bool enetStarted = false;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    // Set by NetClose under the lock; ServiceLoop checks it at the top of each pass and leaves.
    bool stopService = false;
    // The AND of both machines' identity flags, set in Handshake.
    uint8_t sharedFlags = 0;
    bool newLocalKeys = false;  // to send at once, not at the next resend
    Lockstep ledger;
    // True from a successful NetOpen until EndLocked; NetNextFrameKeys and NetClose wait only
    // while it holds.
    bool running = false;
    NetEnd end = NetEnd::kNone;
    std::string endMessage;
    // Stays -1 unless the out-of-step end is the first end of the session.
    int32_t outOfSyncFrame = -1;
    // Time of the last ENet event from the partner; ServiceLoop ends the session after
    // kNetSilenceMs without one.
    int64_t lastHeardMs = 0;
    std::vector<std::vector<uint8_t>> outbox;  // reliable messages to send
    // A hash waits here, keyed by frame, until the other side's hash for the same frame arrives;
    // CheckHashesLocked then erases both.
    std::map<int32_t, uint64_t> ownHashes;
    std::map<int32_t, uint64_t> partnerHashes;
    // One entry per frame taken by NetNextFrameKeys, in order, so an entry's index is its frame
    // number in NetWriteKeyLog.
    std::vector<FrameKeys> keyLog;
};

NetSession session;
std::mutex sessionLock;
// Wakes NetNextFrameKeys and NetClose when a message arrives or the session ends.
std::condition_variable sessionChanged;
std::thread serviceThread;

// Keys packets go unsequenced, so they may arrive out of order or not at all. Each one carries
// every unconfirmed frame, so a later packet covers a lost one.
void Send(ENetPeer* peer, uint8_t channel, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(),
                           reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    // ENet takes the packet only when the send succeeds; on failure it is destroyed here so it
    // does not leak.
    if (packet && enet_peer_send(peer, channel, packet) != 0)
        enet_packet_destroy(packet);
}

// Ends the session once, for the first reason; the caller holds the lock.
void EndLocked(NetEnd reason, const std::string& message) {
    // The first reason wins: a partner's quit arriving after an out-of-step end leaves kOutOfSync
    // and its message in place.
    if (session.end != NetEnd::kNone)
        return;
    session.end = reason;
    session.endMessage = message;
    session.running = false;
    // Waiters in NetNextFrameKeys or NetClose see the end at once instead of at their timeout.
    sessionChanged.notify_all();
}

// ---- Opening: connect, hello, round trip, start ---------------------------

bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// Services ENet for up to `ms`, giving the next message received; false when
// the time ran out. A lost connection sets `lost`.
bool ReceiveWithin(int ms, NetMessage& message, bool& lost, NetIdleFn idle, void* user,
                   bool& gaveUp) {
    // The deadline is fixed on entry; a skipped keys packet does not extend it.
    int64_t deadline = NowMs() + ms;
    int64_t nextIdle = NowMs() + kIdleEveryMs;
    while (NowMs() < deadline) {
        ENetEvent event;
        if (enet_host_service(session.host, &event, kServiceSliceMs) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                lost = true;
                return false;
            }
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Keys packets and packets that do not decode are dropped here; only hand-shake
                // messages are returned.
                bool ok = DecodeMessage(event.packet->data, event.packet->dataLength, message);
                enet_packet_destroy(event.packet);
                if (ok && message.kind != MessageKind::kKeys)
                    return true;
            }
        }
        // Idle runs at most every kIdleEveryMs, even while packets keep arriving.
        if (NowMs() >= nextIdle) {
            nextIdle = NowMs() + kIdleEveryMs;
            if (idle && !idle(user)) {
                gaveUp = true;
                return false;
            }
        }
    }
    // A timeout leaves both lost and gaveUp false, which callers report as the partner not
    // answering.
    return false;
}

bool WaitForConnection(const NetOptions& options, NetIdleFn idle, void* user, std::string& error) {
    // Only a guest is bound by this deadline; a host waits for a partner until idle gives up.
    int64_t deadline = NowMs() + kConnectTimeoutMs;
    // Zero makes the first pass call idle at once.
    int64_t nextIdle = 0;
    for (;;) {
        if (options.role == NetRole::kGuest && NowMs() > deadline)
            return Fail(error,
                        "no answer from " + options.address + ":" + std::to_string(options.port));
        ENetEvent event;
        if (enet_host_service(session.host, &event, kServiceSliceMs) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                session.peer = event.peer;
                return true;
            }
            // Packets received before the connect event are destroyed unread.
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            // A disconnect before the connect means the guest's attempt failed; a host ignores it
            // and keeps listening.
            if (event.type == ENET_EVENT_TYPE_DISCONNECT && options.role == NetRole::kGuest)
                return Fail(error, "the host refused the connection");
        }
        if (NowMs() >= nextIdle) {
            nextIdle = NowMs() + kIdleEveryMs;
            if (idle && !idle(user))
                return Fail(error, "gave up waiting for a partner");
        }
    }
}

// Returns an empty string when the hellos agree, otherwise the first difference found. Magic and
// protocol are checked first, since a foreign protocol's other fields mean nothing.
std::string Mismatch(const HelloMessage& mine, const HelloMessage& theirs) {
    if (theirs.magic != kNetMagic || theirs.protocol != kNetProtocol)
        return "the partner does not speak this game's network protocol";
    if (theirs.version != mine.version)
        return "the partner runs Morvisk " + theirs.version + ", this is " + mine.version;
    if (theirs.dataHash != mine.dataHash)
        return "the partner's game data differ from this machine's";
    if (theirs.startHash != mine.startHash)
        return "the partner's game starts from a different state";
    return {};
}

int DelayFromRoundTrip(int64_t roundTripMs) {
    // The keys must cross the network once before their frame: half the
    // round trip, in frames, plus one frame of slack.
    int frames = static_cast<int>((static_cast<double>(roundTripMs) / 2.0) / kFrameMs) + 2;
    // For a 50 ms round trip, 25 ms is 1.5 frames, truncated to 1, plus 2 gives 3. A 0 ms round
    // trip gives 2, and 300 ms gives 11, clamped to kMaxNetDelay, 8.
    return std::clamp(frames, kMinNetDelay, kMaxNetDelay);
}

// Host: five pings, the median round trip.
bool MeasureRoundTrip(int64_t& roundTripMs, NetIdleFn idle, void* user, std::string& error) {
    std::vector<int64_t> samples;
    for (int i = 0; i < kPingRounds; i++) {
        // The send time doubles as the stamp, so a reply whose stamp differs, or any other
        // message, is skipped by the loop below.
        int64_t sent = NowMs();
        Send(session.peer, kReliableChannel,
             EncodeStamp(MessageKind::kPing, static_cast<uint64_t>(sent)), true);
        NetMessage m;
        bool lost = false, gaveUp = false;
        do {
            if (!ReceiveWithin(kHandshakeTimeoutMs, m, lost, idle, user, gaveUp))
                return Fail(error, gaveUp ? "gave up" : "the partner stopped answering");
        } while (m.kind != MessageKind::kPong || m.stamp != static_cast<uint64_t>(sent));
        samples.push_back(NowMs() - sent);
    }
    std::sort(samples.begin(), samples.end());
    roundTripMs = samples[samples.size() / 2];
    return true;
}

// Both sides send their hello first and compare on receipt. The refusing side sends a refused
// goodbye. Then the host measures the round trip and sends the start with the delay, while the
// guest answers pings until that start arrives; `delay` is set only on success.
bool Handshake(const NetOptions& options, const NetIdentity& identity, NetIdleFn idle, void* user,
               std::string& error, int& delay) {
    HelloMessage mine;
    mine.version = identity.version;
    mine.dataHash = identity.dataHash;
    mine.startHash = identity.startHash;
    mine.forcedDelay = static_cast<uint8_t>(options.forcedDelay);
    mine.sharedFlags = identity.sharedFlags;
    // Sending before waiting lets both sides send their hellos at the same time without each
    // waiting for the other.
    Send(session.peer, kReliableChannel, EncodeHello(mine), true);

    NetMessage m;
    bool lost = false, gaveUp = false;
    do {
        if (!ReceiveWithin(kHandshakeTimeoutMs, m, lost, idle, user, gaveUp))
            return Fail(error, gaveUp ? "gave up" : "the partner did not say hello");
    } while (m.kind != MessageKind::kHello);
    std::string mismatch = Mismatch(mine, m.hello);
    if (!mismatch.empty()) {
        Send(session.peer, kReliableChannel, EncodeBye(ByeReason::kRefused), true);
        // Pushes the goodbye out now instead of at the next service call.
        enet_host_flush(session.host);
        return Fail(error, "refused: " + mismatch);
    }
    int partnerForced = m.hello.forcedDelay;
    // For example, 0b101 & 0b011 gives 0b001: only the bits both machines set survive.
    session.sharedFlags = identity.sharedFlags & m.hello.sharedFlags;

    if (options.role == NetRole::kHost) {
        int64_t roundTrip = 0;
        if (!MeasureRoundTrip(roundTrip, idle, user, error))
            return false;
        // The host's forced delay wins, then the guest's, then the measured one. Host 0 and guest
        // 5 give 5.
        int forced = options.forcedDelay ? options.forcedDelay : partnerForced;
        delay = forced ? forced : DelayFromRoundTrip(roundTrip);
        // The guest adopts this value as is, so both machines run with the same delay.
        Send(session.peer, kReliableChannel, EncodeStart(static_cast<uint8_t>(delay)), true);
        enet_host_flush(session.host);
        return true;
    }
    // Guest: answer the pings until the host says how the game starts.
    for (;;) {
        if (!ReceiveWithin(kHandshakeTimeoutMs, m, lost, idle, user, gaveUp))
            return Fail(error, gaveUp ? "gave up" : "the host did not start the game");
        // Pings are answered here because the service thread does not run yet. A goodbye of any
        // reason counts as refusal.
        if (m.kind == MessageKind::kPing)
            Send(session.peer, kReliableChannel, EncodeStamp(MessageKind::kPong, m.stamp), true);
        else if (m.kind == MessageKind::kBye)
            return Fail(error, "the host refused the game");
        else if (m.kind == MessageKind::kStart) {
            delay = m.delay;
            return true;
        }
    }
}

// ---- The service thread ----------------------------------------------------------

void EndOutOfStepLocked(int32_t frame) {
    // The frame is recorded only when this is the first end, so it always matches the end reason.
    if (session.end == NetEnd::kNone)
        session.outOfSyncFrame = frame;
    EndLocked(NetEnd::kOutOfSync,
              "the two games went out of step at frame " + std::to_string(frame));
}

// Walks the partner's hashes in ascending frame order and compares each frame both sides have.
// Matched pairs are erased, so the maps hold only frames still waiting for the other side. The
// first mismatch queues an out-of-step goodbye naming the frame and ends the session.
void CheckHashesLocked() {
    for (auto it = session.partnerHashes.begin(); it != session.partnerHashes.end();) {
        auto own = session.ownHashes.find(it->first);
        if (own == session.ownHashes.end()) {
            ++it;
            continue;
        }
        if (own->second != it->second) {
            session.outbox.push_back(EncodeBye(ByeReason::kOutOfSync, it->first));
            EndOutOfStepLocked(it->first);
            return;
        }
        session.ownHashes.erase(own);
        it = session.partnerHashes.erase(it);
    }
}

void HandleMessageLocked(const NetMessage& m) {
    switch (m.kind) {
        case MessageKind::kKeys:
            // Hands the ledger the partner's keys from frame `first` on, then the partner's
            // acknowledgement of this machine's keys.
            ReceiveRemoteKeys(session.ledger, m.keys.first, m.keys.keys.data(),
                              static_cast<int>(m.keys.keys.size()));
            ReceiveRemoteAck(session.ledger, m.keys.ack);
            break;
        case MessageKind::kHash:
            // A later hash for the same frame replaces the earlier one.
            session.partnerHashes[m.hash.frame] = m.hash.hash;
            CheckHashesLocked();
            break;
        case MessageKind::kBye:
            // The partner's out-of-step goodbye carries its frame, so both machines report the
            // same frame.
            if (m.bye == ByeReason::kOutOfSync)
                EndOutOfStepLocked(m.byeFrame);
            else
                EndLocked(NetEnd::kPartnerLeft, "the partner left the game");
            break;
        case MessageKind::kPing:
            // Only the service loop sends, so the pong is queued rather than sent here.
            session.outbox.push_back(EncodeStamp(MessageKind::kPong, m.stamp));
            break;
        default:
            break;
    }
    sessionChanged.notify_all();
}

// Builds a packet with every local frame the partner has not confirmed, plus how far the partner's
// keys are known here. It is cumulative, so each packet repairs the losses of the ones before.
std::vector<uint8_t> KeysPacketLocked() {
    KeysMessage keys;
    int count = 0;
    UnconfirmedLocalKeys(session.ledger, keys.first, count);
    for (int i = 0; i < count; i++)
        keys.keys.push_back(LocalKeysAt(session.ledger, keys.first + i));
    keys.ack = session.ledger.remoteKnown;
    return EncodeKeys(keys);
}

void HandleEvent(ENetEvent& event) {
    std::lock_guard<std::mutex> guard(sessionLock);
    // Any event counts as hearing from the partner, even a packet that does not decode.
    session.lastHeardMs = NowMs();
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        NetMessage m;
        if (DecodeMessage(event.packet->data, event.packet->dataLength, m))
            HandleMessageLocked(m);
        enet_packet_destroy(event.packet);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        EndLocked(NetEnd::kPartnerLeft, "the partner left the game");
    }
}

// Each pass takes the outbox and decides on keys under the lock, then sends and services ENet
// without it, so the game thread is not held during network I/O. HandleEvent takes the lock again
// per event.
void ServiceLoop() {
    int64_t lastSent = 0;
    for (;;) {
        std::vector<std::vector<uint8_t>> outbox;
        std::vector<uint8_t> keys;
        bool sendKeys = false;
        {
            std::lock_guard<std::mutex> guard(sessionLock);
            if (session.stopService)
                break;
            // The swap empties the shared outbox in one step; messages queued meanwhile go out on
            // the next pass.
            outbox.swap(session.outbox);
            int32_t first;
            int count;
            UnconfirmedLocalKeys(session.ledger, first, count);
            // With unconfirmed keys a packet goes out every 8 ms; with none, every 50 ms, so the
            // partner's silence timer does not fire.
            int64_t every = count > 0 ? kResendEveryMs : kKeepAliveEveryMs;
            // Once ended, no keys packets go out from here.
            if (session.end == NetEnd::kNone &&
                (session.newLocalKeys || NowMs() - lastSent >= every)) {
                session.newLocalKeys = false;
                keys = KeysPacketLocked();
                sendKeys = true;
            }
            if (session.end == NetEnd::kNone && NowMs() - session.lastHeardMs > kNetSilenceMs)
                EndLocked(NetEnd::kPartnerSilent, "the partner has been silent for 5 seconds");
        }
        for (const auto& bytes : outbox)
            Send(session.peer, kReliableChannel, bytes, true);
        if (sendKeys) {
            Send(session.peer, kKeysChannel, keys, false);
            lastSent = NowMs();
        }
        ENetEvent event;
        if (enet_host_service(session.host, &event, kServiceSliceMs) > 0) {
            HandleEvent(event);
            // Drains events already queued without waiting, so a burst is handled in one pass.
            while (enet_host_check_events(session.host, &event) > 0)
                HandleEvent(event);
        }
    }
}

// Lets what is queued for the partner (a hello, a goodbye) arrive, then
// disconnects; gives up after a moment when the partner does not answer.
void DisconnectGently() {
    if (!session.host || !session.peer)
        return;
    // A later disconnect lets queued outgoing packets leave first.
    enet_peer_disconnect_later(session.peer, 0);
    ENetEvent event;
    int64_t deadline = NowMs() + kGoodbyeMs;
    // A negative result from enet_host_service ends the loop; received packets are destroyed
    // unread.
    while (NowMs() < deadline && enet_host_service(session.host, &event, 10) >= 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            return;
    }
    // The peer is dropped without a notice when no confirmation came within kGoodbyeMs.
    enet_peer_reset(session.peer);
}

// The idle callback of the opener thread; `cancel` points to the flag NetOpen raises.
bool NotCancelled(void* cancel) { return !static_cast<std::atomic<bool>*>(cancel)->load(); }

// Each step checks and clears its own field, so a second call does nothing.
void FreeEnet() {
    if (session.host)
        enet_host_destroy(session.host);
    session.host = nullptr;
    session.peer = nullptr;
    if (session.enetStarted)
        enet_deinitialize();
    session.enetStarted = false;
}

}  // namespace

bool ParseNetPort(const std::string& text, uint16_t& port) {
    // At most five digits, so the value cannot overflow before the range check. "80" gives 80;
    // "0", "65536", "+1" and "8a" fail, and `port` then keeps its value.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool ParseNetHost(const std::string& text, std::string& host, uint16_t& port) {
    // The last colon splits: "h:7000" gives host "h" and port 7000. Plain "h" finds none, so the
    // whole text is the host. ":7000" has an empty host and fails, and "h:" fails on the empty
    // port.
    size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    if (host.empty())
        return false;
    return colon == std::string::npos || ParseNetPort(text.substr(colon + 1), port);
}

bool NetOpen(const NetOptions& options, const NetIdentity& identity, NetIdleFn idle, void* user,
             std::string& error) {
    // Releases any earlier session's thread and ENet before the session is overwritten.
    NetClose();
    session = NetSession{};
    if (enet_initialize() != 0)
        return Fail(error, "cannot start the network library");
    session.enetStarted = true;

    ENetAddress address{};
    address.port = options.port;
    if (options.role == NetRole::kHost) {
        address.host = ENET_HOST_ANY;
        // One peer slot: the host accepts a single partner.
        session.host = enet_host_create(&address, 1, kChannels, 0, 0);
        if (!session.host) {
            FreeEnet();
            return Fail(error, "cannot listen on UDP port " + std::to_string(options.port));
        }
    } else {
        if (enet_address_set_host(&address, options.address.c_str()) != 0) {
            FreeEnet();
            return Fail(error, "cannot find the host " + options.address);
        }
        session.host = enet_host_create(nullptr, 1, kChannels, 0, 0);
        if (!session.host || !enet_host_connect(session.host, &address, kChannels, 0)) {
            FreeEnet();
            return Fail(error, "cannot start a connection");
        }
    }
    // The hand-shake runs on a thread of its own, so that a window held by
    // its own events (the controls card, say) cannot stall it.
    int delay = 0;
    bool opened = false;
    std::atomic<bool> cancel{false}, done{false};
    // `error`, `delay` and `opened` are written only by the opener before `done` is set, and read
    // here only after the join.
    std::thread opener([&] {
        opened = WaitForConnection(options, NotCancelled, &cancel, error) &&
                 Handshake(options, identity, NotCancelled, &cancel, error, delay);
        done = true;
    });
    // Polls every kIdleEveryMs. Once idle returns false, `cancel` is raised, the opener's
    // NotCancelled calls return false, and idle is not called again.
    while (!done) {
        if (!cancel && idle && !idle(user))
            cancel = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleEveryMs));
    }
    opener.join();
    if (!opened) {
        DisconnectGently();
        FreeEnet();
        return false;
    }
    // The ledger exists before the service thread starts. Setting lastHeardMs now starts the
    // silence timer from the open, not from 0, which would end the session at once.
    session.ledger = MakeLockstep(delay);
    session.running = true;
    session.lastHeardMs = NowMs();
    serviceThread = std::thread(ServiceLoop);
    return true;
}

bool NetSessionRunning() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return session.running;
}

int32_t NetDelay() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return session.ledger.delay;
}

uint8_t NetSharedFlags() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return session.sharedFlags;
}

bool NetNextFrameKeys(GameKeys localAhead, GameKeys& merged, NetIdleFn idle, void* user) {
    std::unique_lock<std::mutex> guard(sessionLock);
    // A partner that has left gave its keys up to its last frame: those
    // frames still run here. Out of step, or left from here, nothing runs.
    bool over = session.end == NetEnd::kOutOfSync || session.end == NetEnd::kLocalQuit;
    // After the partner left or went silent, frames whose keys are complete still run; once they
    // run out, false.
    if (over || (!session.running && !NextFrameReady(session.ledger))) {
        merged = localAhead;
        return false;
    }
    // newLocalKeys has the service loop send the new keys on its next pass instead of waiting for
    // the resend timer.
    SubmitLocalKeys(session.ledger, localAhead);
    session.newLocalKeys = true;
    while (session.running && !NextFrameReady(session.ledger)) {
        // The timeout makes idle run about every 10 ms even when no message arrives.
        sessionChanged.wait_for(guard, std::chrono::milliseconds(kIdleEveryMs));
        if (session.running && !NextFrameReady(session.ledger) && idle) {
            // The lock is released around idle so the service thread keeps handling messages while
            // the game's window handles its events.
            guard.unlock();
            bool goOn = idle(user);
            guard.lock();
            if (!goOn) {
                // Leaving here queues a goodbye and ends the session; running turns false, so the
                // loop exits.
                session.outbox.push_back(EncodeBye(ByeReason::kQuit));
                EndLocked(NetEnd::kLocalQuit, "this machine left the game");
            }
        }
    }
    // Checked again because the session may have ended while waiting.
    if (!NextFrameReady(session.ledger) || session.end == NetEnd::kOutOfSync ||
        session.end == NetEnd::kLocalQuit) {
        merged = localAhead;
        return false;
    }
    // The log entry is taken before TakeNextFrame, while nextFrame still names the frame about to
    // run.
    int32_t frame = session.ledger.nextFrame;
    session.keyLog.push_back(
        {LocalKeysAt(session.ledger, frame), RemoteKeysAt(session.ledger, frame)});
    merged = TakeNextFrame(session.ledger);
    return true;
}

void NetReportState(int32_t frame, uint64_t hash) {
    // Only multiples of kNetHashInterval are compared, e.g. 0, 60 and 120; other frames return
    // before locking.
    if (frame % kNetHashInterval != 0)
        return;
    std::lock_guard<std::mutex> guard(sessionLock);
    if (!session.running)
        return;
    session.ownHashes[frame] = hash;
    // Queued for the service thread, then compared with any partner hash for this frame already
    // waiting.
    session.outbox.push_back(EncodeHash({frame, hash}));
    CheckHashesLocked();
}

NetEnd NetEndReason() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return session.end;
}

std::string NetEndMessage() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return session.endMessage;
}

int32_t NetOutOfSyncFrame() {
    std::lock_guard<std::mutex> guard(sessionLock);
    return session.outOfSyncFrame;
}

bool NetWriteKeyLog(const std::string& path) {
    std::vector<FrameKeys> log;
    {
        std::lock_guard<std::mutex> guard(sessionLock);
        // Copied under the lock so the file is written without holding the game thread.
        log = session.keyLog;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Entry i names bit 1 << i of a GameKeys value.
    static const char* const kNames[kGameKeyCount] = {"A", "D",     "J", "L", "W",
                                                      "I", "SPACE", "S", "R"};
    auto names = [](GameKeys bits) {
        std::string text;
        for (int i = 0; i < kGameKeyCount; i++) {
            if (bits & (1u << i))
                text += std::string(" ") + kNames[i];
        }
        return text;
    };
    std::fprintf(file, "# both machines' keys of a networked game, frame by frame\n");
    // A line is written for frame 0 and then only where the merged keys change: keys constant over
    // frames 0 to 9 and different at 10 give lines for 0 and 10, each after a comment line with
    // both sides' keys.
    GameKeys last = 0;
    for (size_t frame = 0; frame < log.size(); frame++) {
        GameKeys merged = static_cast<GameKeys>(log[frame].local | log[frame].remote);
        if (frame != 0 && merged == last)
            continue;
        std::fprintf(file, "# this machine:%s; partner:%s\n%zu%s\n",
                     names(log[frame].local).c_str(), names(log[frame].remote).c_str(), frame,
                     names(merged).c_str());
        last = merged;
    }
    // The closing line names the frame after the last one run.
    std::fprintf(file, "%zu quit\n", log.size());
    bool ok = std::ferror(file) == 0;
    // False if any write failed or the close failed.
    return std::fclose(file) == 0 && ok;
}

void NetClose() {
    {
        std::unique_lock<std::mutex> guard(sessionLock);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kLastKeysMs);
        // Waits, woken by sessionChanged, up to kLastKeysMs for the partner to acknowledge every
        // local key. The wait stops early if the session ends or the deadline passes; the
        // condition does all the work.
        while (session.running && session.end == NetEnd::kNone &&
               session.ledger.remoteAcked < session.ledger.localKnown &&
               sessionChanged.wait_until(guard, deadline) == std::cv_status::no_timeout) {
        }
        if (session.end == NetEnd::kNone && session.running) {
            session.outbox.push_back(EncodeBye(ByeReason::kQuit));
            EndLocked(NetEnd::kLocalQuit, "this machine left the game");
        }
        session.stopService = true;
    }
    if (serviceThread.joinable())
        serviceThread.join();
    // After the join this thread alone touches the session and ENet, so the Locked helpers run
    // without the lock.
    if (session.host && session.peer) {
        // Our last keys, sure to arrive (the partner may still need them for
        // frames it has not run), the goodbye, then a polite disconnect.
        std::vector<std::vector<uint8_t>> outbox;
        if (session.ledger.localKnown > session.ledger.delay)
            outbox.push_back(KeysPacketLocked());
        // The keys packet is queued ahead of the goodbye on the same reliable channel, so it
        // reaches the partner first.
        outbox.insert(outbox.end(), session.outbox.begin(), session.outbox.end());
        session.outbox.clear();
        for (const auto& bytes : outbox)
            Send(session.peer, kReliableChannel, bytes, true);
    }
    DisconnectGently();
    FreeEnet();
}

// Chains: start from kNetHashSeed and feed each result into the next call to hash several buffers
// as one. Size 0 returns the hash unchanged.
uint64_t NetHashBytes(uint64_t hash, const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; i++) {
        // The byte is XORed in before the multiply, the FNV-1a order.
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
