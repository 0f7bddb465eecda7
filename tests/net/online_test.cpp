// Two headless runners play one game over loopback UDP: the keys of a stored
// play-through are split between them, and the game they play together must
// be the game one machine plays with all the keys.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    // The whole file is read as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A UDP port nobody uses right now.
uint16_t FreeUdpPort() {
    // Binding to port zero lets the system pick an unused loopback port, which getsockname reads
    // back; the socket is closed before returning so that a runner can bind the same port.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

// Whether a trace has a frame of the given scene (its third column).
bool TraceReachesScene(const std::string& trace, int scene) {
    std::istringstream lines(trace);
    std::string line;
    // The header line is skipped; after it, each line's first two tab-separated fields are read
    // and ignored, and the third is compared with the scene number as text.
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iter, frame, sceneField;
        if (std::getline(fields, iter, '\t') && std::getline(fields, frame, '\t') &&
            std::getline(fields, sceneField, '\t') && sceneField == std::to_string(scene))
            return true;
    }
    return false;
}

// Empty when the two texts are equal, else their first different line.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream la(a), lb(b);
    std::string x, y;
    for (int line = 1;; line++) {
        bool moreA = static_cast<bool>(std::getline(la, x));
        bool moreB = static_cast<bool>(std::getline(lb, y));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || x != y)
            return "line " + std::to_string(line) + ": \"" + (moreA ? x : "(end)") + "\" vs \"" +
                   (moreB ? y : "(end)") + "\"";
    }
}

// The lines of a replay with only the keys in `keep` (and every comment,
// pass and quit as they were).
std::string KeepKeys(const std::string& replay, const std::set<std::string>& keep) {
    std::istringstream lines(replay);
    std::string line, out;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            out += line + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string word;
        // The first word, the pass number, is always kept, so "10 SPACE" becomes "10" on a side
        // without SPACE and that pass still releases every key.
        words >> word;
        std::string kept = word;
        while (words >> word) {
            if (word == "quit" || keep.count(word))
                kept += " " + word;
        }
        out += kept + "\n";
    }
    return out;
}

// One machine: its own folder with the game's data, its replay, and the
// runner started in the background.
struct Side {
    fs::path dir;
    pid_t pid = -1;
    int status = -1;

    Side(const fs::path& root, const std::string& name, const std::string& replay) {
        dir = root / name;
        fs::create_directories(dir);
        // The game's data folder is linked, not copied, so every side reads the same files unless
        // a test replaces the link.
        fs::create_directory_symlink(fs::path(MORVISK_GAME_DIR) / "data", dir / "data");
        WriteFile(dir / "p.replay", replay);
    }
    void Start(const std::string& args) {
        // exec replaces the shell with the runner, so pid names the runner itself and signals sent
        // to it reach the game; its output goes to out.txt and err.txt in the side's folder.
        std::string command = "cd '" + dir.string() + "' && exec '" + MORVISK_GAME_DIR +
                              "/morvisk-replay' p.replay --trace trace.tsv " + args +
                              " >out.txt 2>err.txt";
        pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit leaves the child without running the test
            // process's exit handlers.
            _exit(127);
        }
    }
    // Waits at most `seconds`; a runner still going then is killed (status -1).
    void Wait(int seconds = 60) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int raw = 0;
        // The child is polled every 10 ms without blocking, until it ends or the deadline passes.
        while (waitpid(pid, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                // The killed child is reaped here so that it does not stay behind as a zombie.
                waitpid(pid, &raw, 0);
                status = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A runner ended by a signal also gets -1, like one killed at the deadline.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Trace() const { return ReadFile(dir / "trace.tsv"); }
    std::string Errors() const { return ReadFile(dir / "err.txt"); }
    std::string Save() const { return ReadFile(dir / "save" / "save.dat"); }
    bool ReachedScene(int scene) const { return TraceReachesScene(Trace(), scene); }
};

// Passes UDP datagrams between a guest and the host, losing one in five and
// swapping the order of some, with a fixed seed.
class LossyRelay {
public:
    LossyRelay(uint16_t listenPort, uint16_t hostPort) : hostPort_(hostPort) {
        socket_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = Loopback(listenPort);
        bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        timeval wait{0, 20000};
        // The 20 ms receive timeout makes recvfrom return often, so the loop sees stop_ soon after
        // it is set.
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // The thread starts only after the socket is bound and set up, because Run uses it at
        // once.
        thread_ = std::thread([this] { Run(); });
    }
    ~LossyRelay() {
        // The thread is joined before the socket is closed, so Run never reads from a closed
        // descriptor.
        stop_ = true;
        thread_.join();
        close(socket_);
    }
    // Counts the datagrams the relay has thrown away.
    int dropped = 0;

private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    void Run() {
        // The rolls come from a fixed seed, so the same sequence of datagrams meets the same
        // sequence of drops and holds.
        std::mt19937 random(20261216);
        sockaddr_in host = Loopback(hostPort_), guest{};
        bool guestKnown = false;
        std::vector<uint8_t> held;
        sockaddr_in heldTo{};
        uint8_t buffer[2048];
        while (!stop_) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            ssize_t n = recvfrom(socket_, buffer, sizeof buffer, 0,
                                 reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0)
                continue;
            // All traffic is on loopback, so the host is told apart by its source port alone; any
            // other sender becomes the guest, and its latest address is the one used.
            bool fromHost = from.sin_port == host.sin_port;
            if (!fromHost) {
                guest = from;
                guestKnown = true;
            }
            // Datagrams from the host are discarded until the guest has sent something, since
            // there is no address to forward them to yet.
            if (fromHost && !guestKnown)
                continue;
            sockaddr_in to = fromHost ? guest : host;
            int roll = static_cast<int>(random() % 100);
            // Rolls 0 to 19 drop the datagram, one in five.
            if (roll < 20) {
                dropped++;
                continue;
            }
            // Rolls 20 to 29 hold the datagram back until the next one is forwarded; while one is
            // already held, the datagram is forwarded at once instead.
            if (roll < 30 && held.empty()) {  // goes out after the next one
                held.assign(buffer, buffer + n);
                heldTo = to;
                continue;
            }
            sendto(socket_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&to),
                   sizeof to);
            if (!held.empty()) {
                sendto(socket_, held.data(), held.size(), 0, reinterpret_cast<sockaddr*>(&heldTo),
                       sizeof heldTo);
                held.clear();
            }
        }
    }
    int socket_ = -1;
    uint16_t hostPort_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The easy play-through's keys are split between the two machines: the host replays these keys and
// the guest replays the rest.
const std::set<std::string> kHostKeys = {"A", "D", "W", "SPACE", "S", "R"};
const std::set<std::string> kGuestKeys = {"J", "L", "I"};

class OnlineTest : public ::testing::Test {
protected:
    ScratchDir scratch;
    fs::path root = fs::current_path();
    std::string easy = ReadFile(fs::path(MORVISK_SOURCE_DIR) / "tests/levels/replays/easy.replay");

    // The trace of the whole play-through on one machine.
    std::string SingleMachineTrace() {
        // Played with no network arguments, this run gives the trace that both networked sides
        // must match line for line.
        Side alone(root, "alone", easy);
        alone.Start("");
        alone.Wait();
        EXPECT_EQ(alone.status, 0) << alone.Errors();
        return alone.Trace();
    }
};

TEST_F(OnlineTest, TwoMachinesPlayTheEasyLevelExactlyAsOneMachine) {
    std::string expected = SingleMachineTrace();
    ASSERT_TRUE(TraceReachesScene(expected, 6)) << "the ending is reached";
    uint16_t port = FreeUdpPort();
    Side host(root, "host", KeepKeys(easy, kHostKeys));
    Side guest(root, "guest", KeepKeys(easy, kGuestKeys));
    // The host listens on the chosen port and the guest joins it over loopback.
    host.Start("--host " + std::to_string(port));
    guest.Start("--join 127.0.0.1:" + std::to_string(port));
    host.Wait();
    guest.Wait();
    ASSERT_EQ(host.status, 0) << host.Errors();
    ASSERT_EQ(guest.status, 0) << guest.Errors();
    // Each side's trace must equal the one-machine trace; an empty difference means every line
    // matched.
    EXPECT_EQ(FirstDifference(host.Trace(), expected), "");
    EXPECT_EQ(FirstDifference(guest.Trace(), expected), "");
    // Each machine counts the play and the clear in its own save.
    EXPECT_EQ(host.Save().size(), 40u);
    // Both saves must be byte for byte the same, 40 bytes each.
    EXPECT_EQ(host.Save(), guest.Save());
}

TEST_F(OnlineTest, ALossyReorderingLinkGivesTheSameGame) {
    std::string expected = SingleMachineTrace();
    uint16_t port = FreeUdpPort();
    uint16_t relayPort = FreeUdpPort();
    Side host(root, "host", KeepKeys(easy, kHostKeys));
    Side guest(root, "guest", KeepKeys(easy, kGuestKeys));
    {
        // The guest talks only to the relay, which forwards to the host's port; the relay's scope
        // closes after both runners have ended, so its thread runs for the whole game.
        LossyRelay relay(relayPort, port);
        host.Start("--host " + std::to_string(port));
        guest.Start("--join 127.0.0.1:" + std::to_string(relayPort));
        host.Wait(120);
        guest.Wait(120);
        // More than 100 drops show the link really lost packets, so the game survived
        // retransmission and reordering.
        EXPECT_GT(relay.dropped, 100);
    }
    ASSERT_EQ(host.status, 0) << host.Errors() << guest.Errors();
    ASSERT_EQ(guest.status, 0) << guest.Errors();
    EXPECT_EQ(FirstDifference(host.Trace(), expected), "");
    EXPECT_EQ(FirstDifference(guest.Trace(), expected), "");
}

TEST_F(OnlineTest, DifferentGameDataAreRefusedOnBothSides) {
    uint16_t port = FreeUdpPort();
    Side host(root, "host", KeepKeys(easy, kHostKeys));
    Side guest(root, "guest", KeepKeys(easy, kGuestKeys));
    // The guest plays a copy of the data with one map changed.
    fs::remove(guest.dir / "data");
    // A real copy replaces the link, so changing the guest's map leaves the host's data as it was.
    fs::copy(fs::path(MORVISK_GAME_DIR) / "data", guest.dir / "data", fs::copy_options::recursive);
    std::string map = ReadFile(guest.dir / "data/fmf/easy.fmf");
    // Flipping the lowest bit of the last byte makes the two sides' map data differ.
    map.back() ^= 1;
    WriteFile(guest.dir / "data/fmf/easy.fmf", map);
    host.Start("--host " + std::to_string(port));
    guest.Start("--join 127.0.0.1:" + std::to_string(port));
    host.Wait();
    guest.Wait();
    for (const Side* side : {&host, &guest}) {
        EXPECT_EQ(side->status, 3);
        EXPECT_NE(side->Errors().find("refused: the partner's game data differ"), std::string::npos)
            << side->Errors();
        // A trace whose only newline is its last character holds just the header line, so no frame
        // was played before the refusal.
        EXPECT_EQ(side->Trace().find('\n'), side->Trace().size() - 1) << "no frame ran";
    }
}

TEST_F(OnlineTest, AGuestThatFallsSilentEndsTheSessionAndTheHostKeepsItsSave) {
    uint16_t port = FreeUdpPort();
    Side host(root, "host", KeepKeys(easy, kHostKeys));
    Side guest(root, "guest", KeepKeys(easy, kGuestKeys));
    host.Start("--host " + std::to_string(port));
    guest.Start("--join 127.0.0.1:" + std::to_string(port));
    // Until both are in the stage, then the guest stops answering at all.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The host's trace is polled every 20 ms until it shows scene 4, or for at most 60 seconds.
    while (!host.ReachedScene(4) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // SIGSTOP freezes the guest with its socket still open, so it goes silent without ending its
    // session.
    kill(guest.pid, SIGSTOP);
    auto stopped = std::chrono::steady_clock::now();
    host.Wait(30);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    // SIGKILL also ends a stopped process, so the guest can then be reaped.
    kill(guest.pid, SIGKILL);
    guest.Wait();
    EXPECT_EQ(host.status, 0) << host.Errors();
    EXPECT_NE(host.Errors().find("the partner has been silent for 5 seconds"), std::string::npos)
        << host.Errors();
    // The host must not end the session before it has heard nothing for at least 4 seconds.
    EXPECT_GE(seconds, 4.0) << "not before the partner was silent";
    std::string save = host.Save();
    ASSERT_EQ(save.size(), 40u);
    EXPECT_EQ(save[4], 1) << "the easy play is counted";
}

TEST_F(OnlineTest, AGameThatGoesOutOfStepIsCaughtAtTheNextCheck) {
    uint16_t port = FreeUdpPort();
    Side host(root, "host", KeepKeys(easy, kHostKeys));
    Side guest(root, "guest", KeepKeys(easy, kGuestKeys));
    host.Start("--host " + std::to_string(port));
    // Only the guest is nudged, so the two games drift apart and the next check catches it.
    guest.Start("--join 127.0.0.1:" + std::to_string(port) + " --nudge 1000");
    host.Wait();
    guest.Wait();
    for (const Side* side : {&host, &guest}) {
        EXPECT_EQ(side->status, 3) << side->Errors();
        EXPECT_NE(side->Errors().find("out of step"), std::string::npos) << side->Errors();
    }
    EXPECT_NE(guest.Errors().find("at frame 1020"), std::string::npos) << guest.Errors();
    // The keys of both machines, for the bug report, play on one machine.
    std::string keys = ReadFile(guest.dir / "morvisk-out-of-step-1020.replay");
    EXPECT_NE(keys.find("partner:"), std::string::npos);
    EXPECT_NE(keys.find("SPACE"), std::string::npos);
}

}  // namespace
