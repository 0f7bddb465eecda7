// The game executable's window, for real: on a private Xvfb display it opens
// a 640 x 480 window titled "Morvisk" and SIGTERM ends it with status 0;
// without a display it exits with status 255 and one clear line.
#include <gtest/gtest.h>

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
        dir = fs::temp_directory_path() / ("morvisk-window-" + std::to_string(getpid()));
        fs::create_directories(dir / "data");  // keeps the game (and its save) here
        suppressions = "suppressions=" + std::string(MORVISK_SOURCE_DIR) + "/scripts/lsan.supp";
    }
    void TearDown() override {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            WaitExit(xvfb, 5000ms);
        }
        if (!dir.empty())
            fs::remove_all(dir);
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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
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

TEST_F(GameWindow, WithoutADisplayExits255WithOneLine) {
    pid_t game = Spawn({kGame},
                       {{"DISPLAY", nullptr},
                        {"WAYLAND_DISPLAY", nullptr},
                        {"SDL_VIDEODRIVER", nullptr},
                        {"LSAN_OPTIONS", suppressions.c_str()}},
                       dir, dir / "stderr.txt");
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitExit(game, 20000ms), 255);
    std::string message = ReadFile(dir / "stderr.txt");
    EXPECT_EQ(message.rfind("morvisk: cannot open a window: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_FALSE(fs::exists(dir / "save")) << "nothing is written when the platform cannot start";
}

}  // namespace
