// The command line of a tool: long options read with getopt_long, the
// other words kept in order as operands, and one way to read a number.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ToolOption {
    const char* name;  // "trace" for --trace
    bool takesValue;
    // Takes the option's value (nullptr for an option without one); prints
    // why and returns false when the value is wrong.
    std::function<bool(const char* value)> apply;
};

// Reads argv[1..argc-1]. Every option goes to its apply, every other word
// to `operands`, in order; "--" ends the options. An unknown option, a
// missing value or a value given to an option that takes none is reported
// on stderr as "TOOL: ..." and makes the result false, as does any apply
// that returns false. Nothing after the first error is read.
bool ParseToolOptions(const char* tool, int argc, char** argv,
                      const std::vector<ToolOption>& options, std::vector<std::string>& operands);

// A decimal whole number from lo to hi, written with digits and an optional
// leading minus only: no spaces, no plus sign, nothing after it.
std::optional<long long> ParseWholeNumber(std::string_view text, long long lo, long long hi);
