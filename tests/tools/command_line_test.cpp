// The tools' command lines as a user types them: a fault is told on stderr
// with the usage, and the exit status is 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

// Each case pairs a faulty command line with the message morvisk-solve must print after its name
// prefix. Every case must give exit status 2.
TEST(SolverCommandLine, FaultsExitWith2AndSayWhat) {
    // A fresh, empty folder, so map.fmf and other.fmf name no real files there.
    const ScratchDir work(ScratchDir::kStayOutside, "tools");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{}, "a map and --level are needed"},
        {{"map.fmf"}, "a map and --level are needed"},
        {{"--level", "1"}, "a map and --level are needed"},
        {{"map.fmf", "--level", "4"}, "--level is 1, 2 or 3"},
        {{"map.fmf", "--level", "+1"}, "--level is 1, 2 or 3"},
        {{"map.fmf", "--level"}, "--level needs a value"},
        {{"map.fmf", "other.fmf", "--level", "1"}, "only one map, got other.fmf too"},
        {{"map.fmf", "--level", "1", "--beam", "0"}, "--beam wants 1 to 100000"},
        {{"map.fmf", "--level", "1", "--step", "31"}, "--step wants 2 to 30 frames"},
        {{"map.fmf", "--level", "1", "--seconds", "1.5"}, "--seconds wants 1 to 3600"},
        {{"map.fmf", "--level", "1", "--verbose=yes"}, "--verbose takes no value"},
        {{"map.fmf", "--level", "1", "--fast"}, "unknown option \"--fast\""},
    };
    for (const Case& k : cases) {
        // Prints the arguments of the case being run beside any expectation that fails.
        SCOPED_TRACE(testing::PrintToString(k.args));
        const ToolRun run = RunGameTool("morvisk-solve", k.args, work.path());
        EXPECT_EQ(run.status, 2);
        // Looks for the message with find rather than comparing for equality, because the output
        // holds stderr and stdout together and the usage text comes with the message.
        EXPECT_NE(run.output.find("morvisk-solve: " + k.says), std::string::npos) << run.output;
    }
}

}  // namespace
