/*
 * Runs a built game tool through popen's shell, captures stdout and stderr together, and returns
 * that output with the exit status. The command changes into workDir first. It can set a zero
 * file-size limit to act like a full disk, and can kill the tool with SIGKILL after a time limit
 * through timeout.
 */
#include "support/run_tool.h"

#include <sys/wait.h>

#include <cstdio>

namespace {

// Single-quotes text for the shell, with each inner quote written as '\'' (close, escaped quote,
// reopen): it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

ToolRun RunGameTool(const std::string& tool, const std::vector<std::string>& args,
                    const std::string& workDir, int timeoutSeconds, bool fullDisk) {
    // The subshell keeps ulimit local, and exec makes the tool's exit status the pipe's status.
    std::string command = "cd " + Quoted(workDir) + " && (";
    if (fullDisk)
        command += "ulimit -f 0; ";
    command += "exec ";
    if (timeoutSeconds > 0)
        command += "timeout -s KILL " + std::to_string(timeoutSeconds) + " ";
    command += Quoted(std::string(MORVISK_GAME_DIR) + "/" + tool);
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    // Through a pipe, which no limit on file sizes touches.
    command += ") 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // If popen fails, the ToolRun keeps its default status and empty output.
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int raw = pclose(pipe);
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    // timeout exits with 128 + 9 = 137 when SIGKILL ends the tool.
    if (timeoutSeconds > 0 && run.status == 128 + 9)
        run.status = -1;  // killed by the time limit
    return run;
}
