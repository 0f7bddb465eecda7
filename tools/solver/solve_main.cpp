// morvisk-solve MAP --level N [--out FILE] [--picture FILE.png] [--jitter J]
//                [--beam W] [--step K] [--seconds S] [--verbose]
// morvisk-solve MAP --level N --idle
// morvisk-solve MAP --level N --replay FILE [--jitter J]
//
// Proves a level beatable: searches the keys of both characters with the
// game's own stage code for a way that brings both to a goal, and writes it
// as a replay for morvisk-replay that starts from a fresh program (no save
// file), goes through the title, the whole opening and the level select,
// clears the stage and leaves the ending. It prints how long it searched and
// what it measured of the level, with the tolerance of the way (how many
// frames any one key change of it may come early or late, solver_jitter.h).
// --jitter J keeps only ways of tolerance J or more. --idle tells when a
// pair that presses nothing is crushed; --replay measures the way of a
// stored replay instead of searching. Exit status: 0 found (or the replay
// clears with tolerance J), 1 no way found (or it does not; a map that cannot
// be read or searched has none), 2 bad command line or an output that
// cannot be written.
//
// The map is loaded the way the game loads it: MAP is linked into a
// temporary data/fmf/ folder under the level's file name, and SetupStage
// reads it from there.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "path_picture.h"
#include "platform/platform.h"
#include "solver_jitter.h"
#include "solver_replay.h"
#include "solver_search.h"
#include "stage/character.h"
#include "stage/stage.h"
#include "stage/tile_map.h"
#include "tool_options.h"

namespace fs = std::filesystem;

namespace {

constexpr float kViewHeight = 480.0f;
constexpr size_t kSettlingFrames = 60;
// Far beyond any level (a 20-column level of 16-bit cells, 100,000 rows
// deep, is 4 MB), small enough to read whole.
constexpr uintmax_t kMaxMapFileBytes = uintmax_t(16) << 20;
const char* const kLevelFiles[3] = {"easy.fmf", "middle.fmf", "hardest.fmf"};

struct Options {
    std::string mapPath;
    int level = 0;
    std::string outPath;
    std::string picturePath;
    std::string replayPath;
    bool idle = false;
    SearchSettings search;
};

// The tolerance printed is measured up to this many frames.
constexpr int kToleranceCap = 20;

void Usage() {
    std::fprintf(
        stderr,
        "usage: morvisk-solve MAP --level N [--out FILE] [--picture FILE.png]\n"
        "                     [--jitter J] [--beam W] [--step K] [--seconds S] [--verbose]\n"
        "       morvisk-solve MAP --level N --idle\n"
        "       morvisk-solve MAP --level N --replay FILE [--jitter J]\n"
        "  N: 1 easy, 2 middle, 3 hardest (chooses the level select key A, S or D)\n");
}

// Reads a number from lo to hi into `value`, or says what `option` wants.
bool ParseNumber(const char* text, int lo, int hi, const char* wants, int& value) {
    const std::optional<long long> number = ParseWholeNumber(text, lo, hi);
    if (!number) {
        std::fprintf(stderr, "morvisk-solve: %s\n", wants);
        return false;
    }
    value = static_cast<int>(*number);
    return true;
}

bool ParseArguments(int argc, char** argv, Options& o) {
    const std::vector<ToolOption> table = {
        {"level", true,
         [&](const char* v) { return ParseNumber(v, 1, 3, "--level is 1, 2 or 3", o.level); }},
        {"out", true,
         [&](const char* v) {
             o.outPath = v;
             return true;
         }},
        {"picture", true,
         [&](const char* v) {
             o.picturePath = v;
             return true;
         }},
        {"beam", true,
         [&](const char* v) {
             return ParseNumber(v, 1, 100000, "--beam wants 1 to 100000", o.search.beamWidth);
         }},
        {"step", true,
         [&](const char* v) {
             return ParseNumber(v, 2, 30, "--step wants 2 to 30 frames", o.search.framesPerChoice);
         }},
        {"seconds", true,
         [&](const char* v) {
             int seconds = 0;
             if (!ParseNumber(v, 1, 3600, "--seconds wants 1 to 3600", seconds))
                 return false;
             o.search.secondsAllowed = seconds;
             return true;
         }},
        {"jitter", true,
         [&](const char* v) {
             const std::string wants =
                 "--jitter wants 0 to " + std::to_string(kToleranceCap) + " frames";
             return ParseNumber(v, 0, kToleranceCap, wants.c_str(), o.search.jitter);
         }},
        {"replay", true,
         [&](const char* v) {
             o.replayPath = v;
             return true;
         }},
        {"idle", false,
         [&](const char*) {
             o.idle = true;
             return true;
         }},
        {"verbose", false,
         [&](const char*) {
             o.search.verbose = true;
             return true;
         }},
    };
    std::vector<std::string> operands;
    if (!ParseToolOptions("morvisk-solve", argc, argv, table, operands))
        return false;
    if (operands.size() > 1) {
        std::fprintf(stderr, "morvisk-solve: only one map, got %s too\n", operands[1].c_str());
        return false;
    }
    if (operands.empty() || o.level == 0) {
        std::fprintf(stderr, "morvisk-solve: a map and --level are needed\n");
        return false;
    }
    o.mapPath = operands[0];
    return true;
}

// True when `output` would write over `other` (the same file under any name).
bool SameFile(const std::string& output, const std::string& other) {
    std::error_code ec;
    return !output.empty() && !other.empty() &&
           (output == other || fs::equivalent(output, other, ec));
}

// Neither output may overwrite the map or the other output.
bool OutputsAreApart(const Options& o) {
    const char* clash = SameFile(o.outPath, o.mapPath)       ? "--out would overwrite the map"
                        : SameFile(o.picturePath, o.mapPath) ? "--picture would overwrite the map"
                        : SameFile(o.picturePath, o.outPath) ? "--out and --picture are one file"
                                                             : nullptr;
    if (clash)
        std::fprintf(stderr, "morvisk-solve: %s\n", clash);
    return clash == nullptr;
}

// The highest row of the search area with a goal cell, or -1.
int GoalRowOf(const SearchArea& area) {
    for (int row = 0; row < area.rows; ++row)
        for (int column = 0; column < area.columns; ++column)
            if (CellAtIndex(column, row) == kTileGoal)
                return row;
    return -1;
}

// Sets the stage up from MAP as the game would for this level. The map file
// is checked first, so that a bad file is a message here and not the game's
// fatal error.
bool SetUpFromMap(const Options& o, std::string& error) {
    const fs::path map = fs::absolute(o.mapPath);
    std::error_code ec;
    // Not opened unless it is a plain file: a FIFO would never answer.
    if (!fs::is_regular_file(map, ec)) {
        error = "cannot read the map " + o.mapPath + ": " +
                (fs::exists(map, ec) ? "not a regular file" : "no such file");
        return false;
    }
    const uintmax_t bytes = fs::file_size(map, ec);
    if (ec || bytes > kMaxMapFileBytes) {
        error = "cannot read the map " + o.mapPath + ": " +
                (ec ? ec.message()
                    : std::to_string(bytes) + " bytes, more than any level (at most " +
                          std::to_string(kMaxMapFileBytes) + ")");
        return false;
    }
    if (!LoadMapFile(map.c_str())) {
        error = "cannot read the map " + o.mapPath + ": " + MapLoadError();
        return false;
    }
    SearchArea area;
    if (!FindSearchArea(area, error)) {
        error = "cannot search the map " + o.mapPath + ": " + error;
        return false;
    }
    if (GoalRowOf(area) < 0) {
        error = "the map " + o.mapPath + " has no goal cell";
        return false;
    }
    char pattern[] = "/tmp/morvisk-solve-XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a temporary folder";
        return false;
    }
    const fs::path temp = pattern;
    const fs::path here = fs::current_path();
    fs::create_directories(temp / "data" / "fmf", ec);
    if (!ec)
        fs::create_symlink(map, temp / "data" / "fmf" / kLevelFiles[o.level - 1], ec);
    if (!ec)
        fs::current_path(temp, ec);
    if (ec) {
        error = "cannot prepare " + temp.string() + ": " + ec.message();
        fs::remove_all(temp, ec);
        return false;
    }
    SetupStage(o.level);
    stage.difficulty = static_cast<Difficulty>(o.level - 1);
    fs::current_path(here, ec);
    fs::remove_all(temp, ec);
    return true;
}

struct Measures {
    int frames = 0;
    int jumps = 0;
    float nearestTop = 1e9f;  // smallest y - scroll seen (the ceiling's reach)
    int nearestTopFrame = 0;
    int nearestTopPlayer = 0;
    float nearestBottom = 1e9f;  // smallest 480 - (y - scroll)
    int nearestBottomFrame = 0;
    int nearestBottomPlayer = 0;
    int goalFrames[2] = {-1, -1};
    bool cleared = false;
};

// Plays the found keys again from the set-up state, keeping the way each
// character went and how close the view came to crushing it.
Measures Replay(const StageSnapshot& start, const std::vector<uint8_t>& inputs, PathMarks& marks) {
    Measures m;
    RestoreStage(start);
    for (size_t i = 0; i < inputs.size(); ++i) {
        const float scrollBefore = stage.scroll;
        const int32_t outcome = PlayStageFrame(inputs[i]);
        const Character* players[2] = {&stage.player1, &stage.player2};
        const bool jumped = (inputs[i] & kInputJump) != 0;
        for (int p = 0; p < 2; ++p) {
            const Character& c = *players[p];
            const bool tookOff = jumped && c.vy < -4.0f;
            if (tookOff)
                ++m.jumps;
            (p == 0 ? marks.player1 : marks.player2).push_back({c.x, c.y, tookOff});
            if (c.atGoal && m.goalFrames[p] < 0)
                m.goalFrames[p] = static_cast<int>(i) + 1;
            // Waiting at the goal is no risk worth counting, and the first
            // second is the fall from the start, the same in every level.
            if (c.atGoal || i < kSettlingFrames)
                continue;
            const float top = c.y - scrollBefore;
            const float bottom = kViewHeight - top;
            if (top < m.nearestTop) {
                m.nearestTop = top;
                m.nearestTopFrame = static_cast<int>(i) + 1;
                m.nearestTopPlayer = p + 1;
            }
            if (bottom < m.nearestBottom) {
                m.nearestBottom = bottom;
                m.nearestBottomFrame = static_cast<int>(i) + 1;
                m.nearestBottomPlayer = p + 1;
            }
        }
        if (outcome == kOutcomeCleared)
            m.cleared = true;
    }
    m.frames = static_cast<int>(inputs.size());
    return m;
}

// The first frame at which a goal cell can be touched without leaving the
// view: a character standing on the floor just under the highest goal row.
int FirstFrameGoalInView() {
    SearchArea area;
    std::string unused;
    FindSearchArea(area, unused);
    const int highest = GoalRowOf(area);
    if (highest < 0)
        return -1;
    const float centre = static_cast<float>(highest * 32 - 2) - kViewHeight;
    return centre <= 0.0f ? 0 : static_cast<int>(centre * 2.0f);
}

// The stage frame (counted from 1) in which a character of a pair that
// presses nothing is crushed, or -1 when none is within `limit` frames.
int IdleCrushFrame(const StageSnapshot& start, int limit) {
    RestoreStage(start);
    for (int frame = 0; frame < limit; ++frame) {
        PlayStageFrame(0);
        if (stage.player1.crushed != 0 || stage.player2.crushed != 0)
            return frame + 1;
    }
    return -1;
}

// The frame from which the highest goal row shows at the bottom of the view,
// or -1 without goals.
int GoalRowInViewFrame() {
    for (int row = 0; row < static_cast<int>(tileMap.height); ++row)
        for (int column = 0; column < static_cast<int>(tileMap.width); ++column)
            if (CellAtIndex(column, row) == kTileGoal)
                return std::max(0, (row * 32 - static_cast<int>(kViewHeight)) * 2 + 1);
    return -1;
}

int ScrollStopFrame() { return std::max(0, (static_cast<int>(tileMap.height) - 15) * 32 * 2); }

// The stage keys of a replay written by this tool (or by hand in its
// form): the keys held in each pass from the first stage pass on, a jump
// where SPACE, W or I goes down.
bool ReadReplayWay(const std::string& path, std::vector<uint8_t>& inputs, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the replay " + path;
        return false;
    }
    std::vector<std::pair<long long, std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        long long pass = 0;
        if (!(fields >> pass) || pass < 0 || (!lines.empty() && pass <= lines.back().first)) {
            error = "a replay line must begin with a rising pass number: " + line;
            return false;
        }
        std::string keys, key;
        while (fields >> key)
            keys += " " + key + " ";
        lines.push_back({pass, keys});
    }
    const long long firstStage = PlanReplay(0).firstStagePass;
    if (lines.empty() || lines.back().first <= firstStage) {
        error = "the replay " + path + " has no stage frames";
        return false;
    }
    inputs.clear();
    size_t at = 0;
    bool jumpWasDown = false;
    for (long long pass = 0; pass < lines.back().first; ++pass) {
        while (at + 1 < lines.size() && lines[at + 1].first <= pass)
            ++at;
        const std::string& keys = lines[at].first <= pass ? lines[at].second : std::string();
        auto down = [&](const char* name) {
            return keys.find(std::string(" ") + name + " ") != std::string::npos;
        };
        const bool jumpDown = down("SPACE") || down("W") || down("I");
        if (pass >= firstStage) {
            uint8_t input = 0;
            input |= down("A") ? kInputP1Left : 0;
            input |= down("D") ? kInputP1Right : 0;
            input |= down("J") ? kInputP2Left : 0;
            input |= down("L") ? kInputP2Right : 0;
            input |= jumpDown && !jumpWasDown ? kInputJump : 0;
            inputs.push_back(input);
        }
        jumpWasDown = jumpDown;
    }
    return true;
}

// Cuts the way after the frame that clears the stage; false if none does.
bool CutAtClear(const StageSnapshot& start, std::vector<uint8_t>& inputs) {
    RestoreStage(start);
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (PlayStageFrame(inputs[i]) == kOutcomeCleared) {
            inputs.resize(i + 1);
            return true;
        }
        if (stage.player1.crushed != 0 || stage.player2.crushed != 0)
            return false;
    }
    return false;
}

void PrintTolerance(std::FILE* report, const ToleranceReport& t) {
    if (t.capped) {
        std::fprintf(report,
                     "tolerance of this way: %d frames or more (%d key changes, each moved up to "
                     "%d frames early and late, all clear)\n",
                     t.tolerance, t.changes, t.tolerance);
        return;
    }
    std::fprintf(report,
                 "tolerance of this way: %d frames (%d key changes; %s at frame %d moved %d "
                 "frames %s loses)\n",
                 t.tolerance, t.changes, KeyName(t.weakest.key).c_str(), t.weakest.frame,
                 std::abs(t.weakestShift), t.weakestShift < 0 ? "early" : "late");
}

}  // namespace

int main(int argc, char** argv) {
    TreatFileSizeLimitAsWriteError();
    Options o;
    if (!ParseArguments(argc, argv, o)) {
        Usage();
        return 2;
    }
    if (!OutputsAreApart(o))
        return 2;
    std::string error;
    if (!SetUpFromMap(o, error)) {
        std::fprintf(stderr, "morvisk-solve: %s\n", error.c_str());
        return 1;  // a map with no way to prove
    }
    const StageSnapshot start = CaptureStage();
    // With no --out the replay goes to stdout, so the report goes aside.
    std::FILE* report = o.outPath.empty() && o.replayPath.empty() && !o.idle ? stderr : stdout;
    std::fprintf(report, "morvisk-solve: %s, %u x %u cells, level %d\n", o.mapPath.c_str(),
                 tileMap.width, tileMap.height, o.level);
    const int goalFrame = GoalRowInViewFrame();
    const int stopFrame = ScrollStopFrame();
    if (goalFrame >= 0)
        std::fprintf(report,
                     "the goal row comes into view at frame %d, %.1f s before the scroll stops "
                     "at frame %d\n",
                     goalFrame, (stopFrame - goalFrame) / 60.0, stopFrame);
    if (o.idle) {
        const int crush = IdleCrushFrame(start, stopFrame + o.search.extraFrames);
        if (crush < 0)
            std::fprintf(report, "idle: nobody is crushed in %d frames\n",
                         stopFrame + o.search.extraFrames);
        else
            std::fprintf(report, "idle: the first crush comes in frame %d (%.1f s)\n", crush,
                         crush / 60.0);
        return 0;
    }
    const bool fromReplay = !o.replayPath.empty();
    SearchResult found;
    if (fromReplay) {
        if (!ReadReplayWay(o.replayPath, found.inputs, error)) {
            std::fprintf(stderr, "morvisk-solve: %s\n", error.c_str());
            return 2;
        }
        if (!CutAtClear(start, found.inputs)) {
            std::fprintf(report, "the replay does not clear the level\n");
            return 1;
        }
        found.cleared = true;
    } else {
        found = Search(o.search);
        std::fprintf(report,
                     "searched %.1f s (%.1f s of processor time): %lld choices of %d frames, "
                     "%lld stage frames played, beam %d\n",
                     found.seconds, found.cpuSeconds, static_cast<long long>(found.choices),
                     o.search.framesPerChoice, static_cast<long long>(found.framesPlayed),
                     o.search.beamWidth);
        if (!found.cleared) {
            std::fprintf(report, "no way found%s; the search reached stage frame %d\n",
                         found.timedOut ? " in the time allowed" : "", found.lastFrameReached);
            return 1;
        }
    }

    PathMarks marks;
    const Measures m = Replay(start, found.inputs, marks);
    if (!m.cleared) {
        std::fprintf(stderr,
                     "morvisk-solve: the found keys do not clear the stage when replayed\n");
        return 1;
    }
    const int goalInView = FirstFrameGoalInView();
    std::fprintf(report,
                 "cleared in %d frames (%.1f s at 60 frames a second); a goal can be "
                 "touched in view from frame %d on\n",
                 m.frames, m.frames / 60.0, goalInView);
    std::fprintf(report,
                 "goals reached: player 1 at frame %d, player 2 at frame %d; %d take-offs\n",
                 m.goalFrames[0], m.goalFrames[1], m.jumps);
    std::fprintf(
        report,
        "tightest slack on this way: %.1f px below the top of the view (player %d, frame %d), "
        "%.1f px above its bottom (player %d, frame %d)\n",
        m.nearestTop, m.nearestTopPlayer, m.nearestTopFrame, m.nearestBottom, m.nearestBottomPlayer,
        m.nearestBottomFrame);
    if (!fromReplay)
        std::fprintf(report,
                     "narrowest point of the search: %d distinct states alive after frame %d\n",
                     found.narrowestStates, found.narrowestFrame);
    // A stored way is measured as far as asked (it is cheaper), a found one
    // as far as it goes.
    const int cap = fromReplay && o.search.jitter > 0 ? o.search.jitter : kToleranceCap;
    const ToleranceReport tolerance = MeasureTolerance(start, found.inputs, cap);
    PrintTolerance(report, tolerance);

    const std::vector<std::string> header = {
        "morvisk-solve: " + fs::path(o.mapPath).filename().string() + ", level " +
            std::to_string(o.level) + ", cleared in " + std::to_string(m.frames) + " stage frames",
    };
    const std::string replay = BuildReplay(o.level, found.inputs, header);
    if (fromReplay && o.outPath.empty()) {
        // Nothing to write: the replay is there already.
    } else if (o.outPath.empty()) {
        // Checked here, so that a full disk is not a success.
        if (std::fputs(replay.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "morvisk-solve: cannot write the replay: %s\n",
                         std::strerror(errno));
            return 2;
        }
    } else {
        std::ofstream out(o.outPath, std::ios::binary | std::ios::trunc);
        out << replay;
        out.close();  // the last of the replay reaches the file only here
        if (!out) {
            std::fprintf(stderr, "morvisk-solve: cannot write %s: %s\n", o.outPath.c_str(),
                         std::strerror(errno));
            return 2;
        }
        std::fprintf(report, "replay written to %s\n", o.outPath.c_str());
    }
    if (!o.picturePath.empty()) {
        if (!WritePathPicture(o.picturePath, marks, error)) {
            std::fprintf(stderr, "morvisk-solve: %s\n", error.c_str());
            return 2;
        }
        std::fprintf(report, "picture written to %s\n", o.picturePath.c_str());
    }
    return tolerance.tolerance >= o.search.jitter ? 0 : 1;
}
