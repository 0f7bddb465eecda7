// The game executable's window, for real: on a private Xvfb display it opens
// a 640 x 480 window titled "Morvisk" and SIGTERM ends it with status 0;
// without a display it exits with status 255 and one clear line. Driven by
// xdotool and looked at through Xlib: the controls card on the first start
// only, P holding the game, SIGTERM on the ending keeping the clear, and
// every way a session can end under the game (a signal, the X server gone)
// keeping the play of the run in the save.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(MORVISK_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "platform/internal/overlay.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kGame = std::string(MORVISK_GAME_DIR) + "/morvisk";

bool OnPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with extra (or, with a null value, removed) environment
// variables, in a working directory, its stderr into a file.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, const char*>& env,
            const fs::path& cwd, const fs::path& errFile) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (const auto& [name, value] : env) {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    if (chdir(cwd.c_str()) != 0)
        _exit(120);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(121);
}

// Waits up to `limit` for the child; its exit status, or -1000 if it is
// still running (then it is killed) and -2000 if it died of a signal.
int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2000;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1000;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kGame))
            GTEST_SKIP() << "no game executable at " << kGame;
        scratch = std::make_unique<ScratchDir>(ScratchDir::kStayOutside, "window");
        dir = scratch->path();
        fs::create_directories(dir / "data");  // keeps the game (and its save) here
        suppressions = "suppressions=" + std::string(MORVISK_SOURCE_DIR) + "/scripts/lsan.supp";
    }
    void TearDown() override {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            WaitExit(xvfb, 5000ms);
        }
        scratch.reset();
    }

    // A private X server; its display name, or "" if it did not start.
    std::string StartXvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return "";
        xvfb = fork();
        if (xvfb == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            // -noreset: Xvfb would otherwise start over each time its last
            // client (an xdotool call) leaves, and refuse a game connecting
            // just then.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(121);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        return number.empty() ? "" : ":" + number;
    }

    std::unique_ptr<ScratchDir> scratch;
    fs::path dir;
    std::string suppressions;
    pid_t xvfb = -1;
};

TEST_F(GameWindow, OpensTitledMorviskAndEndsCleanlyOnSigterm) {
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    const std::string display = StartXvfb();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    pid_t game = Spawn({kGame},
                       {{"DISPLAY", display.c_str()},
                        {"WAYLAND_DISPLAY", nullptr},
                        {"SDL_VIDEODRIVER", nullptr},
                        // SDL's silent device: the mixer runs on SDL's audio
                        // thread, and no sound system is needed.
                        {"SDL_AUDIODRIVER", "dummy"},
                        // Xvfb has no GPU: Mesa's software OpenGL would only
                        // add seconds of start-up; SDL's own renderer is enough.
                        {"SDL_RENDER_DRIVER", "software"},
                        // The desktop libraries that SDL loads and unloads
                        // (D-Bus and its helpers) leave blocks behind that
                        // LeakSanitizer cannot name once they are unloaded.
                        // Leaks of the game's own code are the headless
                        // tests' business.
                        {"ASAN_OPTIONS", "detect_leaks=0"}},
                       dir, dir / "stderr.txt");
    ASSERT_GT(game, 0);

    std::string window;
    for (int tries = 0; tries < 600 && window.empty(); ++tries) {
        std::this_thread::sleep_for(50ms);
        std::istringstream ids(
            Capture("DISPLAY=" + display + " xdotool search --name '^Morvisk$' 2>/dev/null"));
        ids >> window;
    }
    ASSERT_FALSE(window.empty()) << "no window titled Morvisk; game said:\n"
                                 << ReadFile(dir / "stderr.txt");
    std::string geometry = Capture("DISPLAY=" + display + " xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;

    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(WaitExit(game, 20000ms), 0) << ReadFile(dir / "stderr.txt");
    EXPECT_TRUE(fs::exists(dir / "save" / "save.dat"));  // the normal shut-down ran
}

// An empty SDL_VIDEODRIVER names no driver: it is as if it were unset, and
// never a way to a window that no one can see.
TEST_F(GameWindow, WithoutADisplayExits255WithOneLine) {
    for (const char* driver : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(driver ? "SDL_VIDEODRIVER empty" : "SDL_VIDEODRIVER unset");
        pid_t game = Spawn({kGame},
                           {{"DISPLAY", nullptr},
                            {"WAYLAND_DISPLAY", nullptr},
                            {"SDL_VIDEODRIVER", driver},
                            {"LSAN_OPTIONS", suppressions.c_str()}},
                           dir, dir / "stderr.txt");
        ASSERT_GT(game, 0);
        EXPECT_EQ(WaitExit(game, 20000ms), 255);
        std::string message = ReadFile(dir / "stderr.txt");
        EXPECT_EQ(message.rfind("morvisk: cannot open a window: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_FALSE(fs::exists(dir / "save"))
            << "nothing is written when the platform cannot start";
    }
}

#if defined(MORVISK_HAVE_X11)

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A 640 x 480 frame as 0xRRGGBB pixels.
using Frame = std::vector<uint32_t>;

uint32_t At(const Frame& frame, int x, int y) { return frame.at(size_t(y) * 640 + size_t(x)); }

// One pixel of one of the game's pictures, as the game draws it.
uint32_t PicturePixel(const fs::path& bmp, int x, int y) {
    SDL_Surface* loaded = SDL_LoadBMP(bmp.c_str());
    if (loaded == nullptr)
        return 0xFFFFFFFFu;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr)
        return 0xFFFFFFFFu;
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) +
                                                        y * rgb->pitch);
    const uint32_t pixel = row[x] & 0xFFFFFFu;
    SDL_FreeSurface(rgb);
    return pixel;
}

// The real game, started with the built game's pictures, sounds and maps in
// a folder of its own, where its save file and settings go too.
class PlayedWindow : public GameWindow {
protected:
    void SetUp() override {
        GameWindow::SetUp();
        if (IsSkipped())
            return;
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        fs::remove(dir / "data");
        fs::create_directories(dir / "data");
        for (const char* part : {"graphic", "music", "font", "fmf"})
            fs::create_directory_symlink(fs::path(MORVISK_GAME_DIR) / "data" / part,
                                         dir / "data" / part);
        display = StartXvfb();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr);
        XSetErrorHandler(IgnoreXError);
    }
    void TearDown() override {
        if (game > 0) {
            kill(game, SIGKILL);
            WaitExit(game, 5000ms);
        }
        if (x != nullptr)
            XCloseDisplay(x);
        GameWindow::TearDown();
    }

    void WriteSave(uint8_t openingSeen) {
        fs::create_directories(dir / "save");
        std::vector<char> image(40, 0);
        image[0] = static_cast<char>(openingSeen);
        std::ofstream(dir / "save" / "save.dat", std::ios::binary).write(image.data(), 40);
    }
    int32_t SavedField(int offset) {
        std::string image = ReadFile(dir / "save" / "save.dat");
        if (image.size() != 40)
            return INT32_MIN;
        uint32_t v = 0;
        for (int i = 3; i >= 0; i--)
            v = (v << 8) | static_cast<uint8_t>(image[size_t(offset + i)]);
        return static_cast<int32_t>(v);
    }

    // Starts the game and waits for its window.
    void Start() {
        const std::string config = (dir / "config").string(), data = (dir / "share").string();
        game = Spawn({kGame},
                     {{"DISPLAY", display.c_str()},
                      {"WAYLAND_DISPLAY", nullptr},
                      {"SDL_VIDEODRIVER", nullptr},
                      {"SDL_AUDIODRIVER", "dummy"},
                      {"SDL_RENDER_DRIVER", "software"},
                      {"XDG_CONFIG_HOME", config.c_str()},
                      {"XDG_DATA_HOME", data.c_str()},
                      {"ASAN_OPTIONS", "detect_leaks=0"}},
                     dir, dir / "stderr.txt");
        ASSERT_GT(game, 0);
        window = 0;
        for (int tries = 0; tries < 600 && window == 0; ++tries) {
            std::this_thread::sleep_for(50ms);
            std::istringstream ids(
                Capture("DISPLAY=" + display + " xdotool search --name '^Morvisk$' 2>/dev/null"));
            ids >> window;
        }
        ASSERT_NE(window, 0u) << ReadFile(dir / "stderr.txt");
        Capture("DISPLAY=" + display + " xdotool windowfocus --sync " + std::to_string(window));
    }
    // Ends the game as a desktop does, and waits for its normal end.
    void Stop() {
        ASSERT_EQ(kill(game, SIGTERM), 0);
        EXPECT_EQ(WaitExit(game, 30000ms), 0) << ReadFile(dir / "stderr.txt");
        game = -1;
    }

    Frame Shot() {
        Frame frame;
        XImage* image = XGetImage(x, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (image == nullptr)
            return frame;
        frame.resize(640 * 480);
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px)
                frame[size_t(py) * 640 + size_t(px)] = XGetPixel(image, px, py) & 0xFFFFFFu;
        XDestroyImage(image);
        return frame;
    }
    // Shots until `wanted` holds, for up to a minute (a sanitized game starts
    // slowly); the last shot.
    template <typename Wanted>
    Frame WaitFor(Wanted wanted) {
        Frame frame;
        for (int tries = 0; tries < 600; ++tries) {
            frame = Shot();
            if (!frame.empty() && wanted(frame))
                return frame;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << "the screen never showed what was waited for";
        return frame;
    }
    // A key pressed long enough for a frame to see it, then let go.
    void Press(const char* key) {
        const std::string xdotool = "DISPLAY=" + display + " xdotool ";
        Capture(xdotool + "keydown " + key);
        std::this_thread::sleep_for(150ms);
        Capture(xdotool + "keyup " + key);
        std::this_thread::sleep_for(150ms);
    }

    bool ShowsTitle(const Frame& f) const { return At(f, 4, 470) == titlePixel; }
    static bool ShowsCard(const Frame& f) {
        return At(f, kCardLeft, 240) == kCardRim &&
               At(f, kCardLeft + 4, kCardBottom - 6) == kCardPanel;
    }
    // Dimmed everywhere but the notice in the middle.
    static bool ShowsPause(const Frame& f) {
        for (int py = 0; py < 480; py += 2) {
            if (py >= 190 && py < 300)
                continue;
            for (int px = 0; px < 640; px += 2) {
                const uint32_t p = At(f, px, py);
                if (((p >> 16) & 255) > 110 || ((p >> 8) & 255) > 110 || (p & 255) > 110)
                    return false;
            }
        }
        return true;
    }

    std::string display;
    Display* x = nullptr;
    pid_t game = -1;
    unsigned long window = 0;
    const uint32_t titlePixel =
        PicturePixel(fs::path(MORVISK_GAME_DIR) / "data/graphic/title.bmp", 4, 470);
};

TEST_F(PlayedWindow, TheControlsCardShowsOnTheFirstStartOnly) {
    Start();
    // Over the title, dimmed around it.
    Frame card = WaitFor(ShowsCard);
    EXPECT_NE(At(card, 4, 470), titlePixel);
    // Any key puts it away and does nothing else: SPACE leaves the title on.
    Press("space");
    Frame after = WaitFor([](const Frame& f) { return !ShowsCard(f); });
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(ShowsTitle(Shot()));
    Stop();

    Start();  // the save file exists now
    WaitFor([&](const Frame& f) { return ShowsTitle(f); });
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(ShowsCard(Shot()));
        std::this_thread::sleep_for(100ms);
    }
    // F1 shows it at will, and F1 puts it away.
    Press("F1");
    WaitFor(ShowsCard);
    Press("F1");
    WaitFor([&](const Frame& f) { return ShowsTitle(f); });
    Stop();
}

TEST_F(PlayedWindow, PHoldsTheGameAndASecondPLetsItGoOn) {
    WriteSave(0);
    Start();
    WaitFor([&](const Frame& f) { return ShowsTitle(f); });
    Press("space");  // the opening: every frame moves
    std::this_thread::sleep_for(1000ms);
    Press("p");
    const Frame paused = WaitFor(ShowsPause);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(Shot(), paused) << "a frame ran during the pause";
    Press("p");
    const Frame moving = WaitFor([&](const Frame& f) { return !ShowsPause(f); });
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(Shot(), moving) << "the opening did not go on";
    Stop();
}

TEST_F(PlayedWindow, SigtermOnTheEndingKeepsTheClear) {
    // An easy level whose goal cells are the start cells: cleared at once.
    fs::remove(dir / "data" / "fmf");
    fs::create_directories(dir / "data" / "fmf");
    for (const char* level : {"middle.fmf", "hardest.fmf"})
        fs::copy_file(fs::path(MORVISK_GAME_DIR) / "data/fmf" / level, dir / "data/fmf" / level);
    std::string fmf = "FMF_";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            fmf += static_cast<char>(v >> (8 * i));
    };
    put32(20 * 20);
    put32(20);
    put32(20);
    fmf += std::string{32, 32, 1, 8};
    std::string cells(20 * 20, '\0');
    cells[1] = cells[18] = 6;
    std::ofstream(dir / "data/fmf/easy.fmf", std::ios::binary) << fmf << cells;
    WriteSave(1);  // the opening was watched: SPACE skips it

    Start();
    const uint32_t ending =
        PicturePixel(fs::path(MORVISK_GAME_DIR) / "data/graphic/ending.bmp", 320, 240);
    WaitFor([&](const Frame& f) { return ShowsTitle(f); });
    Press("space");
    WaitFor([&](const Frame& f) { return !ShowsTitle(f); });
    Press("space");
    WaitFor([](const Frame& f) { return At(f, 410, 215) == 0x808080; });  // the level menu
    Press("a");
    WaitFor([&](const Frame& f) { return At(f, 320, 240) == ending; });
    Stop();
    EXPECT_EQ(SavedField(4), 1);   // easy plays
    EXPECT_EQ(SavedField(8), 1);   // easy clears
    EXPECT_EQ(SavedField(12), 1);  // the first clear, at the first play
}

// The ways a desktop session ends a running game: each must leave the play
// of this run in the save file.
TEST_F(PlayedWindow, EveryWayOutOfASessionKeepsThePlay) {
    struct Case {
        const char* name;
        int signal;  // 0: the game's X connection is killed instead
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, 0, ""},
        {"SIGINT", SIGINT, 0, ""},
        {"SIGHUP (the terminal closed)", SIGHUP, 0, ""},
        {"the X connection killed", 0, 1, "morvisk: the connection to the display was lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSave(1);  // the opening was watched: SPACE skips it
        Start();
        WaitFor([&](const Frame& f) { return ShowsTitle(f); });
        Press("space");
        WaitFor([&](const Frame& f) { return !ShowsTitle(f); });
        Press("space");
        auto levelMenu = [](const Frame& f) { return At(f, 410, 215) == 0x808080; };
        WaitFor(levelMenu);
        Press("a");
        WaitFor([&](const Frame& f) { return !levelMenu(f); });  // the stage
        if (c.signal != 0)
            ASSERT_EQ(kill(game, c.signal), 0);
        else
            Capture("DISPLAY=" + display + " xdotool windowkill " + std::to_string(window));
        EXPECT_EQ(WaitExit(game, 30000ms), c.status) << ReadFile(dir / "stderr.txt");
        game = -1;
        EXPECT_NE(ReadFile(dir / "stderr.txt").find(c.said), std::string::npos)
            << ReadFile(dir / "stderr.txt");
        EXPECT_EQ(SavedField(4), 1) << "the easy play";
    }
}

#endif  // MORVISK_HAVE_X11

}  // namespace
