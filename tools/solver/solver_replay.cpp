#include "solver_replay.h"

#include <sstream>

#include "solver_search.h"

namespace {

// Pass 0 is already the title when nothing is left loading.
constexpr int64_t kTitlePass = 10;
// The title resets the frame counter as SPACE starts the opening, so the
// opening's frame f runs in pass titlePass + f; it ends by itself in its
// frame 476 (it cannot be skipped before it has been seen once).
constexpr int64_t kOpeningFrames = 476;
// A few idle frames on the level select before the level key.
constexpr int64_t kLevelSelectWait = 4;
constexpr int64_t kEndingWait = 5;
constexpr int64_t kTitleWait = 15;

const char* const kLevelKeys[3] = {"A", "S", "D"};

std::string KeysOf(uint8_t input) {
    std::string keys;
    auto add = [&](const char* name) {
        keys += ' ';
        keys += name;
    };
    if (input & kInputP1Left)
        add("A");
    if (input & kInputP1Right)
        add("D");
    if (input & kInputP2Left)
        add("J");
    if (input & kInputP2Right)
        add("L");
    if (input & kInputJump)
        add("SPACE");
    return keys;
}

}  // namespace

ReplayTimeline PlanReplay(int64_t stageFrames) {
    ReplayTimeline t;
    t.titlePass = kTitlePass;
    const int64_t levelSelectPass = kTitlePass + kOpeningFrames + 1;
    t.levelKeyPass = levelSelectPass + kLevelSelectWait;
    t.firstStagePass = t.levelKeyPass + 1;
    t.endingPass = t.firstStagePass + stageFrames;
    t.leavePass = t.endingPass + kEndingWait;
    t.quitPass = t.leavePass + kTitleWait;
    return t;
}

std::string BuildReplay(int level, const std::vector<uint8_t>& stageInputs,
                        const std::vector<std::string>& header) {
    const ReplayTimeline t = PlanReplay(static_cast<int64_t>(stageInputs.size()));
    std::ostringstream out;
    for (const std::string& line : header)
        out << "# " << line << "\n";
    out << "# from a fresh start with no save file and nothing left loading at pass 0\n";
    out << "# title: SPACE; the opening plays to its end; level select: " << kLevelKeys[level - 1]
        << "\n";
    out << t.titlePass << " SPACE\n";
    out << t.titlePass + 1 << "\n";
    out << t.levelKeyPass << " " << kLevelKeys[level - 1] << "\n";
    out << "# the stage, from pass " << t.firstStagePass << "\n";
    // A line whenever the keys change; the level key is let go at once.
    bool first = true;
    uint8_t previous = 0;
    for (size_t i = 0; i < stageInputs.size(); ++i) {
        if (first || stageInputs[i] != previous) {
            out << t.firstStagePass + static_cast<int64_t>(i) << KeysOf(stageInputs[i]) << "\n";
        }
        previous = stageInputs[i];
        first = false;
    }
    out << "# the ending, then SPACE back to the title\n";
    out << t.endingPass << "\n";
    out << t.leavePass << " SPACE\n";
    out << t.leavePass + 1 << "\n";
    out << t.quitPass << " quit\n";
    return out.str();
}
