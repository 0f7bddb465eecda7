// Running a program of the built game folder, as a test would from a shell.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int status = -1;     // the exit status, or -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs the program `tool` of the game folder with the given arguments
// inside the folder `workDir`; killed after `timeoutSeconds` when that is
// above 0 (its status is then -1). With `fullDisk` no file it writes may
// grow past 0 bytes (its output comes back through a pipe all the same).
ToolRun RunGameTool(const std::string& tool, const std::vector<std::string>& args,
                    const std::string& workDir, int timeoutSeconds = 0, bool fullDisk = false);
