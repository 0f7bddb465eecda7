#include "support/run_tool.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/files.h"

namespace {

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
                    const std::string& workDir) {
    const std::string outputFile = workDir + "/.tool-output";
    std::string command =
        "cd " + Quoted(workDir) + " && " + Quoted(std::string(MORVISK_GAME_DIR) + "/" + tool);
    for (const std::string& arg : args)
        command += " " + Quoted(arg);
    command += " >" + Quoted(outputFile) + " 2>&1";
    ToolRun run;
    const int raw = std::system(command.c_str());
    if (raw != -1 && WIFEXITED(raw))
        run.status = WEXITSTATUS(raw);
    run.output = ReadText(outputFile);
    return run;
}
