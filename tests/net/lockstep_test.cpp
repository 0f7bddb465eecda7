// The lockstep ledger and the messages, without a network.
#include <gtest/gtest.h>

#include "net/lockstep.h"
#include "net/net_messages.h"
#include "net/net_session.h"

namespace {

TEST(Lockstep, TheFirstFramesHoldNoKeysAndLaterOnesMergeBothSides) {
    // With a delay of 3, frames 0 to 2 are ready from the start and hold no keys, so each take
    // returns 0, while every key set submitted locally lands 3 frames later than the frame about
    // to be taken.
    Lockstep ledger = MakeLockstep(3);
    for (int frame = 0; frame < 3; frame++) {
        SubmitLocalKeys(ledger, 0x001);  // for frames 3, 4, 5
        ASSERT_TRUE(NextFrameReady(ledger));
        EXPECT_EQ(TakeNextFrame(ledger), 0);
    }
    SubmitLocalKeys(ledger, 0x001);  // frame 6
    EXPECT_FALSE(NextFrameReady(ledger)) << "frame 3 waits for the partner";
    GameKeys theirs[] = {0x004, 0x008};
    // The partner's run starts at frame 3 and covers frames 3 and 4, so frame 5 still lacks its
    // remote half.
    ReceiveRemoteKeys(ledger, 3, theirs, 2);
    ASSERT_TRUE(NextFrameReady(ledger));
    // Frame 3 merges local 0x001 with remote 0x004 into 0x005, and frame 4 merges 0x001 with 0x008
    // into 0x009.
    EXPECT_EQ(TakeNextFrame(ledger), 0x005);
    EXPECT_EQ(TakeNextFrame(ledger), 0x009);
    EXPECT_FALSE(NextFrameReady(ledger));
}

TEST(Lockstep, OnlyARunThatContinuesTheKnownFramesIsTaken) {
    // With a delay of 2, frames 0 and 1 count as known from the partner already, so remoteKnown
    // starts at 2.
    Lockstep ledger = MakeLockstep(2);
    GameKeys late[] = {0x010};
    ReceiveRemoteKeys(ledger, 3, late, 1);  // frame 2 is still missing
    EXPECT_EQ(ledger.remoteKnown, 2);
    GameKeys run[] = {0x001, 0x002, 0x003};
    // Frames 2, 3 and 4 join the known frames without a gap, which moves remoteKnown from 2 to 5.
    ReceiveRemoteKeys(ledger, 2, run, 3);
    EXPECT_EQ(ledger.remoteKnown, 5);
    GameKeys changed[] = {0x100, 0x100};
    // This run overlaps the known frames at frame 4, so only its value for frame 5 is new.
    ReceiveRemoteKeys(ledger, 4, changed, 2);  // frame 4 again, differently, and 5
    EXPECT_EQ(RemoteKeysAt(ledger, 4), 0x003) << "a known frame never changes";
    EXPECT_EQ(RemoteKeysAt(ledger, 5), 0x100) << "the new frame after it is taken";
}

TEST(Lockstep, UnconfirmedKeysShrinkWithTheAckAndKeepTheNewest) {
    Lockstep ledger = MakeLockstep(2);
    int32_t first;
    int count;
    // A fresh ledger has sent nothing yet, so nothing waits for an ack.
    UnconfirmedLocalKeys(ledger, first, count);
    EXPECT_EQ(count, 0);
    // Each pass submits a local key set, supplies the partner's keys for the next frame and takes
    // it, so the submitted frames keep running ahead of the acks.
    for (int i = 0; i < 40; i++) {
        SubmitLocalKeys(ledger, static_cast<GameKeys>(i));
        GameKeys none = 0;
        ReceiveRemoteKeys(ledger, ledger.nextFrame, &none, 1);
        TakeNextFrame(ledger);
    }
    UnconfirmedLocalKeys(ledger, first, count);
    // After 40 submissions the unconfirmed span is capped at kMaxFramesPerPacket and holds the
    // newest frames, ending at localKnown.
    EXPECT_EQ(count, kMaxFramesPerPacket);
    EXPECT_EQ(first + count, ledger.localKnown);
    // The ack names the first frame the partner still lacks, so only the last 3 submitted frames
    // stay unconfirmed.
    ReceiveRemoteAck(ledger, ledger.localKnown - 3);
    UnconfirmedLocalKeys(ledger, first, count);
    EXPECT_EQ(first, ledger.localKnown - 3);
    EXPECT_EQ(count, 3);
}

TEST(NetMessages, EveryKindReadsBackAndEveryShortCopyIsRefused) {
    HelloMessage hello;
    hello.version = "1.2";
    hello.dataHash = 0x0123456789abcdefull;
    hello.startHash = 42;
    hello.forcedDelay = 5;
    hello.sharedFlags = 1;
    KeysMessage keys{1000, 990, {0x1ff, 0x000, 0x041}};
    std::vector<std::vector<uint8_t>> all = {EncodeHello(hello),
                                             EncodeStamp(MessageKind::kPing, 77),
                                             EncodeStart(4),
                                             EncodeKeys(keys),
                                             EncodeHash({120, 0xfeedull}),
                                             EncodeBye(ByeReason::kOutOfSync, 180)};
    for (const auto& bytes : all) {
        NetMessage m;
        // Every whole message decodes, and every shorter prefix of it, including the empty one, is
        // refused.
        ASSERT_TRUE(DecodeMessage(bytes.data(), bytes.size(), m));
        for (size_t cut = 0; cut < bytes.size(); cut++)
            EXPECT_FALSE(DecodeMessage(bytes.data(), cut, m)) << "cut at " << cut;
    }
    NetMessage m;
    ASSERT_TRUE(DecodeMessage(all[0].data(), all[0].size(), m));
    EXPECT_EQ(m.hello.version, "1.2");
    EXPECT_EQ(m.hello.dataHash, hello.dataHash);
    EXPECT_EQ(m.hello.forcedDelay, 5);
    EXPECT_EQ(m.hello.sharedFlags, 1);
    ASSERT_TRUE(DecodeMessage(all[3].data(), all[3].size(), m));
    EXPECT_EQ(m.keys.first, 1000);
    EXPECT_EQ(m.keys.ack, 990);
    EXPECT_EQ(m.keys.keys, keys.keys);
    ASSERT_TRUE(DecodeMessage(all[4].data(), all[4].size(), m));
    EXPECT_EQ(m.hash.frame, 120);
    EXPECT_EQ(m.hash.hash, 0xfeedull);
    // A first byte of 99 is no known message kind, so the decoder refuses the message.
    uint8_t unknown[] = {99, 0, 0};
    EXPECT_FALSE(DecodeMessage(unknown, sizeof unknown, m));
}

TEST(NetAddress, PortsAndHostsAreReadStrictly) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 7777},  // the port stays as it was
        {"127.0.0.1:9000", true, "127.0.0.1", 9000},
        {"example.org:1", true, "example.org", 1},
        {":7777", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:12x", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 7777;
        // Without a colon only the host is set and the port keeps its prior value of 7777; an
        // empty host, an empty port, port 0, a port above 65535 and trailing non-digits are all
        // refused.
        EXPECT_EQ(ParseNetHost(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
    uint16_t port = 0;
    EXPECT_TRUE(ParseNetPort("65535", port));
    EXPECT_EQ(port, 65535);
    // Zero, values above 65535, a sign, trailing letters and the empty string are all refused.
    for (const char* bad : {"0", "65536", "-1", "80a", "", "123456"})
        EXPECT_FALSE(ParseNetPort(bad, port)) << bad;
}

}  // namespace
