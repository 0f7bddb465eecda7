// Running a program of the built game folder, as a test would from a shell.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int status = -1;     // the exit status, or -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs the program `tool` of the game folder with the given arguments
// inside the folder `workDir`; its output goes to workDir/.tool-output.
ToolRun RunGameTool(const std::string& tool, const std::vector<std::string>& args,
                    const std::string& workDir);
