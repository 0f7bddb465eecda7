// The tools' shared command-line reader and number parsing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tool_options.h"

namespace {

// What a small tool with --name VALUE, --count N (0 to 99) and --flag read.
struct Read {
    bool ok = false;
    std::string name;
    // -1 means --count was never given, since an accepted count is 0 to 99.
    long long count = -1;
    bool flag = false;
    std::vector<std::string> operands;
    std::string errors;
};

// Runs ParseToolOptions on `words`, with "tool" put in front as argv[0]. Records what the three
// option callbacks stored, the operands, and everything printed on stderr.
Read ParseLine(std::vector<std::string> words) {
    Read read;
    const std::vector<ToolOption> options = {
        {"name", true,
         [&](const char* v) {
             read.name = v;
             return true;
         }},
        {"count", true,
         [&](const char* v) {
             const auto n = ParseWholeNumber(v, 0, 99);
             if (n)
                 read.count = *n;
             return n.has_value();
         }},
        {"flag", false,
         [&](const char* v) {
             // --flag takes no value, so the parser passes nullptr. The flag is set only when that
             // holds.
             read.flag = v == nullptr;
             return true;
         }},
    };
    words.insert(words.begin(), "tool");
    // argv points into the strings of words, so words must not change until the parse is done. The
    // trailing nullptr makes it end like a real argv.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // Capturing stderr lets each case check the exact message, or that nothing was printed.
    testing::internal::CaptureStderr();
    read.ok = ParseToolOptions("tool", static_cast<int>(words.size()), argv.data(), options,
                               read.operands);
    read.errors = testing::internal::GetCapturedStderr();
    return read;
}

using Words = std::vector<std::string>;

// Operands may come before, between or after options. "--name=x=y" splits at the first '=' only. A
// repeated option keeps its last value. "-" is an operand, and after "--" every word is an operand
// even when it looks like an option.
TEST(ToolOptions, GoodCommandLines) {
    struct Case {
        Words words;
        std::string name;
        long long count;
        bool flag;
        Words operands;
    } cases[] = {
        {{}, "", -1, false, {}},
        {{"a"}, "", -1, false, {"a"}},
        {{"a", "--name", "x", "b", "--flag", "--count", "7"}, "x", 7, true, {"a", "b"}},
        {{"--name=x=y", "--count=0"}, "x=y", 0, false, {}},
        {{"--name", "--flag"}, "--flag", -1, false, {}},  // a value may look like an option
        {{"--name", "x", "--name", "z"}, "z", -1, false, {}},
        {{"-", "--", "--flag", "-x"}, "", -1, false, {"-", "--flag", "-x"}},
        {{"--fl"}, "", -1, true, {}},  // an unambiguous prefix
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.words));
        const Read r = ParseLine(k.words);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.name, k.name);
        EXPECT_EQ(r.count, k.count);
        EXPECT_EQ(r.flag, k.flag);
        EXPECT_EQ(r.operands, k.operands);
        EXPECT_EQ(r.errors, "");
    }
}

// Every case puts a valid --flag after the fault, so a flag that is still false shows the parse
// stopped at the first fault. A bad --count prints nothing, because the count callback in this
// test prints nothing itself.
TEST(ToolOptions, BadCommandLinesSayWhyAndStopThere) {
    struct Case {
        Words words;
        std::string message;  // on stderr; empty when the option's own check said it
    } cases[] = {
        {{"--name"}, "tool: --name needs a value\n"},
        {{"--flag=yes"}, "tool: --flag takes no value\n"},
        {{"--frobnicate", "--flag"}, "tool: unknown option \"--frobnicate\"\n"},
        {{"-x", "--flag"}, "tool: unknown option \"-x\"\n"},
        {{"--count", "100", "--flag"}, ""},
        {{"--count", "x", "--flag"}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.words));
        const Read r = ParseLine(k.words);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errors, k.message);
        EXPECT_FALSE(r.flag);  // nothing after the fault is read
    }
}

// With POSIXLY_CORRECT set, getopt normally stops at the first operand. The parse must still read
// --flag after "a" and keep both operands in order.
TEST(ToolOptions, OperandsKeepTheirOrderUnderPosixlyCorrect) {
    setenv("POSIXLY_CORRECT", "1", 1);
    const Read r = ParseLine({"a", "--flag", "b"});
    unsetenv("POSIXLY_CORRECT");
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.operands, (Words{"a", "b"}));
}

// Both bounds are inclusive. Anything besides digits and one leading minus is refused, and a
// number too large for long long fails instead of wrapping.
TEST(ToolOptions, WholeNumbers) {
    struct Case {
        const char* text;
        long long lo, hi;
        std::optional<long long> value;
    } cases[] = {
        {"0", 0, 10, 0},
        {"10", 0, 10, 10},
        {"11", 0, 10, std::nullopt},
        {"-3", -5, 5, -3},
        {"-6", -5, 5, std::nullopt},
        {"-1", 0, 10, std::nullopt},
        {"007", 0, 10, 7},
        {"2147483647", 0, 2147483647, 2147483647},
        {"2147483648", 0, 2147483647, std::nullopt},
        {"99999999999999999999999", 0, 10, std::nullopt},  // beyond long long
        {"", 0, 10, std::nullopt},
        {" 1", 0, 10, std::nullopt},
        {"1 ", 0, 10, std::nullopt},
        {"+1", 0, 10, std::nullopt},
        {"1x", 0, 10, std::nullopt},
        {"0x1", 0, 10, std::nullopt},
        {"1.0", 0, 10, std::nullopt},
        {"-", -5, 5, std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ParseWholeNumber(k.text, k.lo, k.hi), k.value) << '"' << k.text << '"';
}

}  // namespace
