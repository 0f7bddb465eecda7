// morvisk-replay: runs the game's own start-up, main loop and shut-down on
// the headless platform, driven pass by pass by a replay file, and records
// what happened (trace, sound log, pictures).
//
//   morvisk-replay REPLAY [--shot ITER:FILE.png]... [--trace FILE]
//                  [--sound-log FILE] [--loading-frames N]
//                  [--host PORT | --join HOST:PORT] [--delay N] [--paced]
//
// With --host or --join the runner plays one side of an online game: its
// replay gives this machine's keys, the partner's come over the network,
// and every frame runs on the merge of both.
//
// --paced runs the frames at the game's own 60 a second on the real clock
// instead of as fast as possible (the headless clock then stands still); an
// online side then says at the end how many frames it held waiting for the
// partner's keys, which measures the link as a real game would feel it.
//
// A pass is one trip through the main loop, counted from 0 at each
// PumpMessages (the waits for a key after a fatal error pump too, so they
// read the replay like the loop does). Exit status: the game's own (0, 1
// after a fatal error, 255 when the platform cannot start), or 2 for a bad
// command line or replay, or an output that could not be written (then
// with a message naming it). An output may not be the replay itself, the
// save file or another output.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "record/save_path.h"
#include "replay_script.h"
#include "tool_options.h"
#include "shell/main_loop.h"
#include "shell/netplay.h"
#include "shell/pacing.h"
#include "shell/scenes.h"
#include "stage/character.h"
#include "stage/stage.h"
#include "shell/shell_state.h"

namespace {

constexpr int kBadUsage = 2;

struct Options {
    std::string replayPath;
    std::multimap<int64_t, std::string> shots;  // pass -> picture file
    std::string tracePath;
    std::string soundLogPath;
    int64_t loadingFrames = 0;
    NetOptions net;
    int64_t nudgeFrame = -1;  // test aid: this side's game is changed after it
    bool paced = false;
};

// What the trace keeps of a pass from the start of its scene step.
struct TraceStart {
    int64_t pass;
    int32_t frame;
    int32_t scene;
};

// The frames an online side waited for the partner's keys: how many, how
// many of them longer than a frame (a stutter a player sees), and how long.
struct HoldCount {
    using Clock = std::chrono::steady_clock;
    int64_t pass = -1;  // the pass of the hold under way
    Clock::time_point begin, end;
    int64_t frames = 0;
    int64_t longerThanAFrame = 0;
    Clock::duration total{};

    void Wait(int64_t inPass, Clock::time_point now) {
        if (inPass != pass) {
            Finish();
            pass = inPass;
            begin = now;
            frames++;
        }
        end = Clock::now();
    }
    void Finish() {
        if (pass < 0)
            return;
        total += end - begin;
        if (end - begin > std::chrono::microseconds(16667))
            longerThanAFrame++;
        pass = -1;
    }
};

struct Runner {
    ReplayScript script;
    Options options;
    size_t nextLine = 0;
    int64_t pass = -1;  // the pass under way; -1 before the first
    bool loadsFinished = false;
    std::FILE* trace = nullptr;
    std::FILE* soundLog = nullptr;
    bool traceLineOpen = false;
    TraceStart traceStart{};
    std::map<int64_t, bool> shotTaken;
    bool outputFailed = false;  // a trace, log or picture could not be written
    HoldCount holds;
};

Runner runner;

void Usage() {
    std::fprintf(stderr,
                 "usage: morvisk-replay REPLAY [--shot ITER:FILE.png]... [--trace FILE]\n"
                 "                      [--sound-log FILE] [--loading-frames N]\n"
                 "                      [--host PORT | --join HOST:PORT] [--delay N] [--paced]\n");
}

// A pass number or a frame count: 0 to the largest 32-bit int.
bool ParseCount(std::string_view text, int64_t& value) {
    const std::optional<long long> number = ParseWholeNumber(text, 0, INT32_MAX);
    if (number)
        value = *number;
    return number.has_value();
}

bool AddShot(const char* value, Options& options) {
    const std::string_view text = value;
    const size_t colon = text.find(':');
    int64_t pass = 0;
    if (colon == std::string_view::npos || colon + 1 == text.size() ||
        !ParseCount(text.substr(0, colon), pass)) {
        std::fprintf(stderr, "morvisk-replay: --shot wants ITER:FILE.png, got \"%s\"\n", value);
        return false;
    }
    options.shots.emplace(pass, std::string(text.substr(colon + 1)));
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options) {
    const std::vector<ToolOption> table = {
        {"shot", true, [&](const char* value) { return AddShot(value, options); }},
        {"trace", true,
         [&](const char* value) {
             options.tracePath = value;
             return true;
         }},
        {"sound-log", true,
         [&](const char* value) {
             options.soundLogPath = value;
             return true;
         }},
        {"loading-frames", true,
         [&](const char* value) {
             if (ParseCount(value, options.loadingFrames))
                 return true;
             std::fprintf(stderr, "morvisk-replay: --loading-frames wants a whole number\n");
             return false;
         }},
        {"host", true,
         [&](const char* value) {
             options.net.role = NetRole::kHost;
             if (ParseNetPort(value, options.net.port))
                 return true;
             std::fprintf(stderr, "morvisk-replay: --host wants PORT\n");
             return false;
         }},
        {"join", true,
         [&](const char* value) {
             options.net.role = NetRole::kGuest;
             if (ParseNetHost(value, options.net.address, options.net.port))
                 return true;
             std::fprintf(stderr, "morvisk-replay: --join wants HOST:PORT\n");
             return false;
         }},
        {"nudge", true,
         [&](const char* value) {
             if (ParseCount(value, options.nudgeFrame))
                 return true;
             std::fprintf(stderr, "morvisk-replay: --nudge wants a frame\n");
             return false;
         }},
        {"delay", true,
         [&](const char* value) {
             const std::optional<long long> delay = ParseWholeNumber(value, 1, kMaxForcedNetDelay);
             if (delay) {
                 options.net.forcedDelay = static_cast<int>(*delay);
                 return true;
             }
             std::fprintf(stderr, "morvisk-replay: --delay wants 1 to %d frames\n",
                          kMaxForcedNetDelay);
             return false;
         }},
        {"paced", false,
         [&](const char*) {
             options.paced = true;
             return true;
         }},
    };
    std::vector<std::string> operands;
    if (!ParseToolOptions("morvisk-replay", argc, argv, table, operands))
        return false;
    if (operands.empty()) {
        std::fprintf(stderr, "morvisk-replay: no replay file given\n");
        return false;
    }
    if (operands.size() > 1) {
        std::fprintf(stderr, "morvisk-replay: only one replay file, got \"%s\" too\n",
                     operands[1].c_str());
        return false;
    }
    options.replayPath = operands[0];
    return true;
}

// ---- The trace ---------------------------------------------------------------

void WriteTraceHeader() {
    std::fputs(
        "iter\tframe\tscene\tscroll\tp1x\tp1y\tp1vy\tp1pose\tp1crushed\tp1goal\t"
        "p2x\tp2y\tp2vy\tp2pose\tp2crushed\tp2goal\toutcome\n",
        runner.trace);
}

void WriteCharacterColumns(const Character& c) {
    std::fprintf(runner.trace, "\t%.9g\t%.9g\t%.9g\t%d\t%d\t%d", static_cast<double>(c.x),
                 static_cast<double>(c.y), static_cast<double>(c.vy), static_cast<int>(c.pose),
                 static_cast<int>(c.crushed), static_cast<int>(c.atGoal));
}

// Ends the open trace line with the state as it stands now: the end of its
// pass, or the end of the game after a fatal error in that pass.
void FinishTraceLine() {
    if (!runner.trace || !runner.traceLineOpen)
        return;
    runner.traceLineOpen = false;
    std::fprintf(runner.trace, "%lld\t%d\t%d\t%.9g", static_cast<long long>(runner.traceStart.pass),
                 static_cast<int>(runner.traceStart.frame),
                 static_cast<int>(runner.traceStart.scene), static_cast<double>(stage.scroll));
    WriteCharacterColumns(stage.player1);
    WriteCharacterColumns(stage.player2);
    if (shell.lastStageOutcome == kNoStageOutcome)
        std::fputs("\t-\n", runner.trace);
    else
        std::fprintf(runner.trace, "\t%d\n", static_cast<int>(shell.lastStageOutcome));
}

void BeforeSceneStep(void*) {
    FinishTraceLine();
    runner.traceStart = {runner.pass, shell.frameCounter, shell.currentScene};
    runner.traceLineOpen = true;
}

// A test aid for online play: after the given frame player 1 stands one
// pixel to the right on this machine only, so the games go out of step.
void AfterFrame(void*) {
    FinishTraceLine();
    if (runner.pass == runner.options.nudgeFrame)
        stage.player1.x += 1.0f;
}

// ---- The platform hooks --------------------------------------------------------

void HoldKeys(const ReplayLine& line) {
    uint8_t keys[256] = {};
    for (uint8_t code : line.keys)
        keys[code] = 1;
    HeadlessSetKeys(keys);
}

// The start of every pass: background loads, keys and the window's close.
void OnPump(void*) {
    runner.pass++;
    if (!runner.loadsFinished && runner.pass >= runner.options.loadingFrames) {
        HeadlessFinishLoads();
        runner.loadsFinished = true;
    }
    const std::vector<ReplayLine>& lines = runner.script.lines;
    if (runner.nextLine < lines.size() && lines[runner.nextLine].pass == runner.pass) {
        HoldKeys(lines[runner.nextLine]);
        runner.nextLine++;
    }
    if (runner.pass >= runner.script.closePass)
        HeadlessRequestClose();
}

void OnPresent(const uint32_t* pixels, void*) {
    auto [first, last] = runner.options.shots.equal_range(runner.pass);
    for (auto shot = first; shot != last; ++shot) {
        if (!SavePixelsPng(shot->second.c_str(), pixels)) {
            std::fprintf(stderr, "morvisk-replay: cannot write %s\n", shot->second.c_str());
            runner.outputFailed = true;
        }
        runner.shotTaken[runner.pass] = true;
    }
}

// Sounds are logged by their path under data/.
void OnSound(const char* event, const char* path, int mode, void*) {
    if (!runner.soundLog)
        return;
    const char* underData = std::strncmp(path, "data/", 5) == 0 ? path + 5 : path;
    if (std::strcmp(event, "start") == 0)
        std::fprintf(runner.soundLog, "%lld start %s %d\n", static_cast<long long>(runner.pass),
                     underData, mode);
    else
        std::fprintf(runner.soundLog, "%lld %s %s\n", static_cast<long long>(runner.pass), event,
                     underData);
}

// ---- Online play -------------------------------------------------------------

// This side's keys for a frame ahead: the replay's keys at that pass.
GameKeys ReplayKeysAt(int32_t frame, void*) {
    const std::vector<ReplayLine>& lines = runner.script.lines;
    auto after =
        std::upper_bound(lines.begin(), lines.end(), static_cast<int64_t>(frame),
                         [](int64_t pass, const ReplayLine& line) { return pass < line.pass; });
    if (after == lines.begin())
        return 0;
    uint8_t keys[256] = {};
    for (uint8_t code : std::prev(after)->keys)
        keys[code] = 1;
    return GameKeysFromKeyboard(keys);
}

// Waiting costs no pass and no time on the game's clock: the loads finish
// at once, and only the real clock moves.
bool WaitWithoutPass(void*) {
    const auto now = HoldCount::Clock::now();
    if (!runner.loadsFinished) {
        HeadlessFinishLoads();
        runner.loadsFinished = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (runner.pass >= 0)  // a frame waits; before the first, the hand-shake
        runner.holds.Wait(runner.pass, now);
    return true;
}

// The real clock for --paced, masked to 31 bits like the platform's.
int32_t RealNowMs() {
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return static_cast<int32_t>(ms.count() & INT32_MAX);
}

void RealSleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- The run -------------------------------------------------------------------

void ReportMissedShots() {
    for (const auto& [pass, file] : runner.options.shots) {
        if (!runner.shotTaken.count(pass))
            std::fprintf(stderr, "morvisk-replay: pass %lld presented no picture for %s\n",
                         static_cast<long long>(pass), file.c_str());
    }
}

// Every write went into the stream's buffer; a failure of any of them (a
// full disk) shows in the stream's error flag or in the close.
void CloseOutput(std::FILE*& file, const std::string& path) {
    if (!file)
        return;
    errno = 0;
    bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
    int error = errno;
    if (std::fclose(file) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (failed) {
        std::fprintf(stderr, "morvisk-replay: cannot write %s: %s\n", path.c_str(),
                     std::strerror(error != 0 ? error : EIO));
        runner.outputFailed = true;
    }
    file = nullptr;
}

void CloseOutputs() {
    FinishTraceLine();
    ReportMissedShots();
    CloseOutput(runner.trace, runner.options.tracePath);
    CloseOutput(runner.soundLog, runner.options.soundLogPath);
}

// The game's exit status, unless an output was lost.
int FinalStatus(int status) {
    CloseOutputs();
    return runner.outputFailed ? kBadUsage : status;
}

[[noreturn]] void EndAfterFatalError(int status) { std::exit(FinalStatus(status)); }

// True when `output` would write over `other` (the same file under any name).
bool SameFile(const std::string& output, const std::string& other) {
    std::error_code ec;
    return !output.empty() && !other.empty() &&
           (output == other || std::filesystem::equivalent(output, other, ec));
}

// No output may overwrite what the run reads or another output.
bool OutputsAreApart(const Options& options) {
    std::vector<std::pair<const char*, std::string>> outputs = {
        {"--trace", options.tracePath}, {"--sound-log", options.soundLogPath}};
    for (const auto& [pass, file] : options.shots)
        outputs.push_back({"--shot", file});
    const std::pair<const char*, std::string> inputs[] = {{"the replay", options.replayPath},
                                                          {"the save file", SaveFilePath()}};
    for (size_t i = 0; i < outputs.size(); i++) {
        for (const auto& [what, path] : inputs) {
            if (SameFile(outputs[i].second, path)) {
                std::fprintf(stderr, "morvisk-replay: %s %s would overwrite %s\n", outputs[i].first,
                             outputs[i].second.c_str(), what);
                return false;
            }
        }
        for (size_t j = 0; j < i; j++) {
            if (SameFile(outputs[i].second, outputs[j].second)) {
                std::fprintf(stderr, "morvisk-replay: %s and %s both write %s\n", outputs[j].first,
                             outputs[i].first, outputs[i].second.c_str());
                return false;
            }
        }
    }
    return true;
}

bool OpenOutput(const std::string& path, std::FILE*& file) {
    if (path.empty())
        return true;
    file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::fprintf(stderr, "morvisk-replay: cannot write %s\n", path.c_str());
    return file != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    TreatFileSizeLimitAsWriteError();  // the outputs open before the platform starts
    if (!ParseArguments(argc, argv, runner.options)) {
        Usage();
        return kBadUsage;
    }
    std::ifstream replay(runner.options.replayPath, std::ios::binary);
    if (!replay) {
        std::fprintf(stderr, "morvisk-replay: cannot read %s\n", runner.options.replayPath.c_str());
        return kBadUsage;
    }
    std::string error;
    if (!ParseReplay(replay, runner.script, error)) {
        std::fprintf(stderr, "morvisk-replay: %s: %s\n", runner.options.replayPath.c_str(),
                     error.c_str());
        return kBadUsage;
    }
    if (!OutputsAreApart(runner.options))
        return kBadUsage;
    if (!OpenOutput(runner.options.tracePath, runner.trace) ||
        !OpenOutput(runner.options.soundLogPath, runner.soundLog)) {
        CloseOutputs();
        return kBadUsage;
    }
    if (runner.trace)
        WriteTraceHeader();

    HeadlessSelect();
    HeadlessSetManualLoading(true);
    HeadlessSetPumpHook(OnPump, nullptr);
    HeadlessSetPresentHook(OnPresent, nullptr);
    HeadlessSetSoundHook(OnSound, nullptr);
    loopHooks = {BeforeSceneStep, AfterFrame, nullptr};
    SetFatalErrorExit(EndAfterFatalError);
    netplay.options = runner.options.net;
    netplay.hooks = {ReplayKeysAt, WaitWithoutPass, nullptr};
    if (runner.options.paced)
        SetPacingClock(RealNowMs, RealSleepMs);

    const int status = RunGame();
    if (runner.options.paced && runner.options.net.role != NetRole::kNone) {
        HoldCount& holds = runner.holds;
        holds.Finish();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(holds.total);
        std::fprintf(stderr,
                     "morvisk-replay: %lld frames held waiting for the partner, %lld of them "
                     "longer than a frame, %lld ms in all\n",
                     static_cast<long long>(holds.frames),
                     static_cast<long long>(holds.longerThanAFrame),
                     static_cast<long long>(ms.count()));
    }
    return FinalStatus(status);
}
