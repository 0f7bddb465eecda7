// Writing and reading the messages of a networked game.
#include "net/net_messages.h"

namespace {

// Longer texts are cut to this, so their length always fits in the single length byte.
constexpr size_t kMaxVersionLength = 64;

struct Writer {
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    // Writes the low `size` bytes of v, lowest first; higher bits are dropped.
    void Unsigned(uint64_t v, int size) {
        for (int i = 0; i < size; i++)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // One length byte, then that many bytes; a 70-byte version goes out as its first 64.
    void Text(const std::string& text) {
        size_t n = text.size() < kMaxVersionLength ? text.size() : kMaxVersionLength;
        U8(static_cast<uint8_t>(n));
        bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<long>(n));
    }
};

struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    bool ok = true;
    // A short read sets ok to false and returns 0 without moving `at`, so every later read fails
    // as well. The check compares what remains rather than adding to `at`, so it cannot overflow.
    uint64_t Unsigned(int n) {
        if (at > size || size - at < static_cast<size_t>(n)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; i++)
            v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
        at += static_cast<size_t>(n);
        return v;
    }
    // Fails when fewer bytes remain than the length byte promises.
    std::string Text() {
        size_t n = static_cast<size_t>(Unsigned(1));
        if (!ok || size - at < n) {
            ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(bytes + at), n);
        at += n;
        return text;
    }
};

// Every message starts with its kind byte.
Writer Begin(MessageKind kind) {
    Writer w;
    w.U8(static_cast<uint8_t>(kind));
    return w;
}

}  // namespace

std::vector<uint8_t> EncodeHello(const HelloMessage& hello) {
    Writer w = Begin(MessageKind::kHello);
    w.Unsigned(hello.magic, 4);
    w.Unsigned(hello.protocol, 2);
    w.Text(hello.version);
    w.Unsigned(hello.dataHash, 8);
    w.Unsigned(hello.startHash, 8);
    w.U8(hello.forcedDelay);
    w.U8(hello.sharedFlags);
    return w.bytes;
}

// Serves both ping and pong; `kind` chooses which. The result is always 9 bytes.
std::vector<uint8_t> EncodeStamp(MessageKind kind, uint64_t stamp) {
    Writer w = Begin(kind);
    w.Unsigned(stamp, 8);
    return w.bytes;
}

std::vector<uint8_t> EncodeStart(uint8_t delay) {
    Writer w = Begin(MessageKind::kStart);
    w.U8(delay);
    return w.bytes;
}

// Layout: kind, first, ack, a count byte, then two bytes per frame. Three frames make 16 bytes. A
// negative frame is sent as its 32-bit pattern.
std::vector<uint8_t> EncodeKeys(const KeysMessage& keys) {
    Writer w = Begin(MessageKind::kKeys);
    w.Unsigned(static_cast<uint32_t>(keys.first), 4);
    w.Unsigned(static_cast<uint32_t>(keys.ack), 4);
    w.U8(static_cast<uint8_t>(keys.keys.size()));
    for (GameKeys k : keys.keys)
        w.Unsigned(k, 2);
    return w.bytes;
}

std::vector<uint8_t> EncodeHash(const HashMessage& hash) {
    Writer w = Begin(MessageKind::kHash);
    w.Unsigned(static_cast<uint32_t>(hash.frame), 4);
    w.Unsigned(hash.hash, 8);
    return w.bytes;
}

// Always 6 bytes: kind, reason, frame.
std::vector<uint8_t> EncodeBye(ByeReason reason, int32_t frame) {
    Writer w = Begin(MessageKind::kBye);
    w.U8(static_cast<uint8_t>(reason));
    w.Unsigned(static_cast<uint32_t>(frame), 4);
    return w.bytes;
}

// Fields of kinds other than the one read keep what `m` held before. The final check still tests
// them, so a reused message must hold non-negative frames.
bool DecodeMessage(const uint8_t* bytes, size_t size, NetMessage& m) {
    Reader r{bytes, size};
    m.kind = static_cast<MessageKind>(r.Unsigned(1));
    switch (m.kind) {
        case MessageKind::kHello:
            m.hello.magic = static_cast<uint32_t>(r.Unsigned(4));
            m.hello.protocol = static_cast<uint16_t>(r.Unsigned(2));
            m.hello.version = r.Text();
            m.hello.dataHash = r.Unsigned(8);
            m.hello.startHash = r.Unsigned(8);
            m.hello.forcedDelay = static_cast<uint8_t>(r.Unsigned(1));
            m.hello.sharedFlags = static_cast<uint8_t>(r.Unsigned(1));
            break;
        case MessageKind::kPing:
        case MessageKind::kPong:
            m.stamp = r.Unsigned(8);
            break;
        case MessageKind::kStart:
            m.delay = static_cast<uint8_t>(r.Unsigned(1));
            break;
        case MessageKind::kKeys: {
            m.keys.first = static_cast<int32_t>(r.Unsigned(4));
            m.keys.ack = static_cast<int32_t>(r.Unsigned(4));
            // A count above the wire limit is refused before the vector is sized.
            size_t count = static_cast<size_t>(r.Unsigned(1));
            if (count > kMaxFramesPerPacketOnWire)
                return false;
            m.keys.keys.assign(count, 0);
            for (size_t i = 0; i < count; i++)
                m.keys.keys[i] = static_cast<GameKeys>(r.Unsigned(2));
            break;
        }
        case MessageKind::kHash:
            m.hash.frame = static_cast<int32_t>(r.Unsigned(4));
            m.hash.hash = r.Unsigned(8);
            break;
        case MessageKind::kBye:
            m.bye = static_cast<ByeReason>(r.Unsigned(1));
            m.byeFrame = static_cast<int32_t>(r.Unsigned(4));
            break;
        default:
            return false;
    }
    // Requiring `at == size` rejects trailing bytes. A 32-bit frame of 2^31 or more turns negative
    // in the cast and is refused; for example, 0xFFFFFFFF reads as -1.
    return r.ok && r.at == size && (m.keys.first >= 0) && (m.keys.ack >= 0) &&
           (m.hash.frame >= 0) && (m.byeFrame >= 0);
}
