// Reading replay files.
#include "replay_script.h"

#include <cctype>
#include <cstdint>
#include <sstream>

namespace {

// Set-1 scan codes of the letters A to Z and of the digits 0 to 9.
constexpr uint8_t kLetterCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};
constexpr uint8_t kDigitCodes[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // 0-9

struct NamedKey {
    const char* name;
    uint8_t code;
};
// Names are matched by exact comparison, so they are case-sensitive: "space" or "Left" is an
// unknown key.
constexpr NamedKey kNamedKeys[] = {
    {"SPACE", 57},  {"RETURN", 28}, {"ESCAPE", 1}, {"LEFT", 203},
    {"RIGHT", 205}, {"UP", 200},    {"DOWN", 208},
};

constexpr int64_t kMaxPass = INT32_MAX;
// Far above any real line (every key of the keyboard by name fits in 1 KiB),
// low enough that a broken file cannot take the memory.
constexpr size_t kMaxLineBytes = 4096;
// Words quoted in messages are cut to this many bytes.
constexpr size_t kMaxQuotedBytes = 40;

// Reads one line without its '\n'. False at the end of the input, or with
// `tooLong` set when the line is longer than kMaxLineBytes (the rest of
// it is not read).
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::istream::int_type c;
    while ((c = in.get()) != std::istream::traits_type::eof()) {
        if (c == '\n')
            return true;
        // The size is checked before the push, so a line of exactly kMaxLineBytes bytes followed
        // by '\n' is accepted, while a 4097th byte stops the read and leaves the rest of that line
        // in the stream.
        if (line.size() == kMaxLineBytes) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
    // A last line without a trailing '\n' still counts; reaching the end with nothing read ends
    // the loop.
    return !line.empty();
}

std::string Quoted(const std::string& word) {
    if (word.size() <= kMaxQuotedBytes)
        return "\"" + word + "\"";
    // For example, a 50-byte word comes out as its first 40 bytes, then ..." (50 bytes).
    return "\"" + word.substr(0, kMaxQuotedBytes) + "...\" (" + std::to_string(word.size()) +
           " bytes)";
}

// A whole decimal number of at most `max`; false on anything else.
bool ParseNumber(const std::string& text, int64_t max, int64_t& value) {
    // Twelve digits keep the running value below 10^12, so value * 10 cannot overflow int64 before
    // the final max check; leading zeros count toward the twelve.
    if (text.empty() || text.size() > 12)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// Always returns false, so callers can return its result as the parse result.
bool Fail(std::string& error, int lineNumber, const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
}

}  // namespace

bool KeyCodeFromName(const std::string& name, int& code) {
    // Only upper-case single letters match here; "a" falls through and is rejected, since it is
    // neither a named key nor #N.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        code = kLetterCodes[name[0] - 'A'];
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        code = kDigitCodes[name[0] - '0'];
        return true;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) {
            code = key.code;
            return true;
        }
    }
    int64_t number;
    // A lone "#" is refused by the size check; "#203" gives code 203, and "#256" fails the 255
    // cap.
    if (name.size() > 1 && name[0] == '#' && ParseNumber(name.substr(1), 255, number)) {
        code = static_cast<int>(number);
        return true;
    }
    return false;
}

bool ParseReplay(std::istream& in, ReplayScript& script, std::string& error) {
    // The script is reset first so that nothing from an earlier call remains; on a failure the
    // script keeps the lines parsed before the bad one.
    script = ReplayScript{};
    std::string line;
    int lineNumber = 0;
    bool quitSeen = false;
    bool tooLong = false;
    while (ReadLine(in, line, tooLong)) {
        lineNumber++;
        // Dropping a trailing carriage return lets files with CRLF line ends split into the same
        // words.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> words = SplitWords(line);
        // Each split word is non-empty, so words[0][0] is in range; a first word starting with '#'
        // marks a comment line, while a #N later in the line is a key.
        if (words.empty() || words[0][0] == '#')
            continue;

        // Blank and comment lines after a quit line are still allowed, because they were skipped
        // above.
        if (quitSeen)
            return Fail(error, lineNumber, "nothing may follow a quit line");

        ReplayLine entry{lineNumber, 0, false, {}};
        if (!ParseNumber(words[0], kMaxPass, entry.pass))
            return Fail(error, lineNumber,
                        "pass number expected, got " + Quoted(words[0]) +
                            " (a whole number from 0 to 2147483647)");
        // Strictly rising passes let OnPump walk the lines in order and let ReplayKeysAt
        // binary-search them.
        if (!script.lines.empty() && entry.pass <= script.lines.back().pass)
            return Fail(error, lineNumber,
                        "pass " + std::to_string(entry.pass) +
                            " does not rise above the previous line's pass " +
                            std::to_string(script.lines.back().pass));

        for (size_t w = 1; w < words.size(); w++) {
            if (words[w] == "quit") {
                // A quit line that also names a key fails here, whatever order the words come in.
                if (words.size() != 2)
                    return Fail(error, lineNumber, "quit stands alone after the pass");
                entry.quit = true;
                quitSeen = true;
                continue;
            }
            int code;
            if (!KeyCodeFromName(words[w], code))
                return Fail(error, lineNumber,
                            "unknown key " + Quoted(words[w]) +
                                " (A-Z, 0-9, SPACE, RETURN, ESCAPE, LEFT, RIGHT, UP, DOWN "
                                "or #0..#255)");
            entry.keys.push_back(static_cast<uint8_t>(code));
        }
        script.lines.push_back(entry);
    }
    // lineNumber counts only the lines read in full, so the overlong line is the next one.
    if (tooLong)
        return Fail(error, lineNumber + 1,
                    "longer than " + std::to_string(kMaxLineBytes) + " bytes");
    if (in.bad()) {
        error = "cannot read the replay";
        return false;
    }

    // With no lines the window closes at pass 0, and a quit line closes it at its own pass;
    // otherwise a last line at pass 120 closes it at pass 121, so its keys are held for one pass.
    if (script.lines.empty())
        script.closePass = 0;
    else if (script.lines.back().quit)
        script.closePass = script.lines.back().pass;
    else
        script.closePass = script.lines.back().pass + 1;
    return true;
}
