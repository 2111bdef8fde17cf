// mnemora's own command line, through the real program: help and version on standard
// output without a display, and words it does not take refused with a usage line rather
// than opened as files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Process.h"

namespace mnemora {
namespace {

struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // the start of standard output
    std::string err;  // the end of standard error (Qt may warn before it)
};

TEST(CommandLine, AnswersOrRefusesWithoutAWindow) {
    const Case cases[] = {
        {{"--help"}, 0, "Usage: mnemora [OPTION]... [FILE]\n", ""},
        {{"-h", "some.asm"}, 0, "Usage: mnemora", ""},
        {{"--version"}, 0, "mnemora 1.5.5 (build 363)\n", ""},
        {{"--bogus"}, 2, "", "mnemora: unrecognized option '--bogus'\nTry 'mnemora --help'.\n"},
        {{"-q"}, 2, "", "mnemora: unknown option '-q'\nTry 'mnemora --help'.\n"},
        {{"a.asm", "b.asm"}, 2, "", "mnemora: one FILE at most ('a.asm' and 'b.asm')\nTry 'mnemora --help'.\n"},
    };
    for (const Case& c : cases) {
        // No display for help and version; Qt's offscreen platform for the rest, which
        // Qt reads before the words are.
        std::vector<std::string> args = {"-u",
                                         "DISPLAY",
                                         "-u",
                                         "WAYLAND_DISPLAY",
                                         c.exitCode == 0 ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
                                         MNEMORA_GUI};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ProcessResult run = test::RunProcess("/usr/bin/env", args);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.args) << run.err;
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
        EXPECT_TRUE(run.err.ends_with(c.err)) << run.err;
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
    }
}

}  // namespace
}  // namespace mnemora
