// The replay of a found way for morvisk-replay: from a program started with
// no save file, through the title, the whole opening and the level select,
// the stage frame by frame, and out of the ending to the title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplayTimeline {
    int64_t titlePass;       // SPACE goes down on the title
    int64_t levelKeyPass;    // A, S or D goes down on the level select
    int64_t firstStagePass;  // the pass of the first stage frame
    int64_t endingPass;      // the first pass of the ending scene
    int64_t leavePass;       // SPACE goes down on the ending
    int64_t quitPass;        // the window closes
};

ReplayTimeline PlanReplay(int64_t stageFrames);

// The replay text. header lines are written as comments at the top.
std::string BuildReplay(int level, const std::vector<uint8_t>& stageInputs,
                        const std::vector<std::string>& header);
