// The command line: what each line asks for, what is printed where, and the
// exit status; a fault always wins, and no option is silently dropped.
#include <gtest/gtest.h>

#include "app/options.h"

namespace {

using options::CommandLine;

TEST(OptionsTest, EachLineGivesItsActionTextsAndStatus) {
    enum Out { None, Usage, Version };
    struct Case {
        std::vector<std::string> args;
        bool run, reset;
        Out out;
        const char* errLine;  // the first line on stderr, "" for none
        int status;
    } cases[] = {
        {{}, true, false, None, "", 0},
        {{"--reset-position"}, true, true, None, "", 0},
        {{"--reset-position", "--reset-position"}, true, true, None, "", 0},
        {{"--"}, true, false, None, "", 0},
        {{"--help"}, false, false, Usage, "", 0},
        {{"-h"}, false, false, Usage, "", 0},
        {{"--version"}, false, false, Version, "", 0},
        {{"--version", "--help"}, false, false, Usage, "", 0},
        {{"--reset-position", "--version"}, false, false, Version, "", 0},
        {{"--bogus"}, false, false, None, "velmora: unknown option '--bogus'", 2},
        {{"-x"}, false, false, None, "velmora: unknown option '-x'", 2},
        {{"--reset"}, false, false, None, "velmora: unknown option '--reset'", 2},
        {{"--HELP"}, false, false, None, "velmora: unknown option '--HELP'", 2},
        {{"-help"}, false, false, None, "velmora: unknown option '-help'", 2},
        {{"--help", "--bogus"}, false, false, None, "velmora: unknown option '--bogus'", 2},
        {{"--bogus", "--help"}, false, false, None, "velmora: unknown option '--bogus'", 2},
        {{"--reset-position", "-display"}, false, false, None, "velmora: unknown option '-display'", 2},
        {{"--version=2"}, false, false, None, "velmora: option '--version' takes no value", 2},
        {{"--reset-position="}, false, false, None, "velmora: option '--reset-position' takes no value", 2},
        {{"--bogus=1"}, false, false, None, "velmora: unknown option '--bogus=1'", 2},
        {{"clock"}, false, false, None, "velmora: unexpected argument 'clock'", 2},
        {{"-"}, false, false, None, "velmora: unexpected argument '-'", 2},
        {{""}, false, false, None, "velmora: unexpected argument ''", 2},
        {{"--", "--help"}, false, false, None, "velmora: unexpected argument '--help'", 2},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += " [" + a + "]";
        SCOPED_TRACE("velmora" + line);
        CommandLine got = options::parse(c.args);
        EXPECT_EQ(got.run, c.run);
        EXPECT_EQ(got.resetPosition, c.reset);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, c.out == Usage ? options::usage() : c.out == Version ? options::version() : "");
        if (*c.errLine) {
            // One line naming the fault, then the usage.
            EXPECT_EQ(got.err, std::string(c.errLine) + "\n" + options::usage());
        } else {
            EXPECT_EQ(got.err, "");
        }
    }
}

TEST(OptionsTest, TheUsageHasOneLineForEachOptionItAccepts) {
    std::string u = options::usage();
    EXPECT_EQ(u.rfind("Usage: velmora ", 0), 0u);
    for (const char* option : {"-h, --help ", "  --version ", "  --reset-position "}) {
        std::size_t at = u.find(option);
        ASSERT_NE(at, std::string::npos) << option;
        EXPECT_EQ(u.find(option, at + 1), std::string::npos) << option << " once";
    }
    for (std::string name : {"--help", "--version", "--reset-position", "-h"}) {
        CommandLine c = options::parse({name});
        EXPECT_EQ(c.status, 0) << name << " is accepted";
    }
}

TEST(OptionsTest, TheVersionIsTheProgramsNameAndItsVersion) {
    std::string v = options::version();
    ASSERT_EQ(v.rfind("velmora ", 0), 0u);
    ASSERT_EQ(v.back(), '\n');
    std::string number = v.substr(8, v.size() - 9);
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
}

}  // namespace
