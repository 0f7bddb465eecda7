#include "tool_options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>

namespace {

// getopt_long returns kOptionBase + i for options[i]; the character codes
// below it are its own: 1 for an operand, '?' and ':' for errors.
constexpr int kOptionBase = 256;

std::vector<option> LongOptions(const std::vector<ToolOption>& options) {
    std::vector<option> table;
    for (size_t i = 0; i < options.size(); ++i)
        table.push_back({options[i].name, options[i].takesValue ? required_argument : no_argument,
                         nullptr, kOptionBase + static_cast<int>(i)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

const ToolOption* OptionOf(const std::vector<ToolOption>& options, int code) {
    const int index = code - kOptionBase;
    if (index < 0 || index >= static_cast<int>(options.size()))
        return nullptr;
    return &options[static_cast<size_t>(index)];
}

}  // namespace

bool ParseToolOptions(const char* tool, int argc, char** argv,
                      const std::vector<ToolOption>& options, std::vector<std::string>& operands) {
    const std::vector<option> table = LongOptions(options);
    // "-" hands the operands back in order, whatever POSIXLY_CORRECT says;
    // ":" makes a missing value its own answer; no short options at all.
    const char* shortOptions = "-:";
    opterr = 0;
    optind = 0;  // a full restart of getopt, for a second command line
    for (;;) {
        const int code = getopt_long(argc, argv, shortOptions, table.data(), nullptr);
        if (code == -1) {
            // The words after "--", if any, are operands too.
            for (int i = optind; i < argc; ++i)
                operands.emplace_back(argv[i]);
            return true;
        }
        if (code == 1) {
            operands.emplace_back(optarg);
            continue;
        }
        if (const ToolOption* found = OptionOf(options, code)) {
            if (!found->apply(found->takesValue ? optarg : nullptr))
                return false;
            continue;
        }
        const ToolOption* named = OptionOf(options, optopt);
        if (code == ':' && named)
            std::fprintf(stderr, "%s: --%s needs a value\n", tool, named->name);
        else if (named)
            std::fprintf(stderr, "%s: --%s takes no value\n", tool, named->name);
        else if (optopt != 0)
            std::fprintf(stderr, "%s: unknown option \"-%c\"\n", tool, optopt);
        else
            std::fprintf(stderr, "%s: unknown option \"%s\"\n", tool, argv[optind - 1]);
        return false;
    }
}

std::optional<long long> ParseWholeNumber(std::string_view text, long long lo, long long hi) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lo || value > hi)
        return std::nullopt;
    return value;
}
