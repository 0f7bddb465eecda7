// Runs the built morvisk-replay in the current folder and reads back what
// it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"

struct ReplayResult {
    int status = -1;
    std::string errors;  // stderr
    std::string traceText;
    std::string soundLog;
    // The trace's rows after the header, column name -> value.
    std::vector<std::map<std::string, std::string>> rows;

    const std::map<std::string, std::string>& Pass(size_t iter) const { return rows.at(iter); }
    // One column of every row, joined by spaces: "0 0 7 7 0".
    std::string Column(const std::string& name) const {
        std::string joined;
        for (const auto& row : rows)
            joined += (joined.empty() ? "" : " ") + row.at(name);
        return joined;
    }
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream stream(line);
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Writes `replay` to replay.txt and runs it with a trace and a sound log
// plus `extraArgs`.
inline ReplayResult RunReplay(const std::string& replay, const std::string& extraArgs = "") {
    {
        std::ofstream out("replay.txt", std::ios::binary);
        out << replay;
    }
    std::remove("trace.tsv");
    std::remove("sound.log");
    std::string command = std::string("'") + MORVISK_GAME_DIR +
                          "/morvisk-replay' replay.txt --trace trace.tsv --sound-log sound.log " +
                          extraArgs + " >/dev/null 2>stderr.txt";
    int raw = std::system(command.c_str());
    ReplayResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.errors = ReadText("stderr.txt");
    result.traceText = ReadText("trace.tsv");
    result.soundLog = ReadText("sound.log");
    std::istringstream lines(result.traceText);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields = SplitTabs(line);
        if (header.empty()) {
            header = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < header.size() && i < fields.size(); i++)
            row[header[i]] = fields[i];
        result.rows.push_back(row);
    }
    return result;
}
