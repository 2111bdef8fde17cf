// mnemora-cli end to end: the real binary on files in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

using test::ReadBytes;
using test::RunProcess;
using test::TempDir;
using test::WriteBytes;

test::ProcessResult Cli(const std::vector<std::string>& args, const std::string& input = {},
                        const std::filesystem::path& dir = {}) {
    return RunProcess(MNEMORA_CLI, args, input, dir);
}

const std::string kSource = "START:\tLXI\tSP,STACK\t; set up\r\n\tMVI A,';'\r\n\r\nCOUNT EQU 10\r\n\tRET\r\n";
const std::string kTranslation = "START:\tld\tsp,STACK\t\t\t; set up\r\n\tld\ta,';'\r\n\r\nCOUNT\tEQU 10\r\n\tret\r\n";

TEST(Cli, TranslatesAFileBesideItAndReportsInvalidOpcodes) {
    TempDir dir;
    WriteBytes(dir / "prog.ASM", kSource);
    const auto run = Cli({"prog.ASM"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "prog.ASM:4: error: invalid opcode: COUNT EQU 10\n"
              "prog.ASM: note: extended syntax (-x) reads the line with an error; translate with -x\n");
    EXPECT_EQ(ReadBytes(dir / "prog.mac"), kTranslation);
}

// Lines with errors that extended syntax reads (invalid opcodes, lines not translated)
// are counted once after them; not under -q, not when no such line is among them, and
// not for standard input (read once).
TEST(Cli, LinesWithErrorsThatExtendedSyntaxReadsAreCountedOnce) {
    TempDir dir;
    WriteBytes(dir / "prog.asm", "LOOP\tMOV\tA,B\r\n\tFOO\r\nCOUNT EQU 10\r\n\tBAR\r\n\tMVI\tA,B\r\n");
    WriteBytes(dir / "plain.asm", "\tFOO\r\n");
    const auto run = Cli({"prog.asm", "plain.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "prog.asm:1: error: invalid opcode: LOOP\tMOV\tA,B\n"
              "prog.asm:2: error: invalid opcode: FOO\n"
              "prog.asm:3: error: invalid opcode: COUNT EQU 10\n"
              "prog.asm:4: error: invalid opcode: BAR\n"
              "prog.asm:5: error: not translated: 'B' stands where a value belongs, and 8080 assemblers read a "
              "register name there as its number, 0; extended syntax writes the number\n"
              "prog.asm: note: extended syntax (-x) reads 3 of the 5 lines with errors; translate with -x\n"
              "plain.asm:1: error: invalid opcode: FOO\n"
              "mnemora-cli: 2 files, 6 lines: 6 errors\n");
    EXPECT_EQ(Cli({"-q", "prog.asm"}, {}, dir.path()).err, "");
    EXPECT_EQ(
        Cli({"-x", "prog.asm"}, {}, dir.path()).err,
        "prog.asm:2: error: invalid opcode: FOO\n"
        "prog.asm:4: error: invalid opcode: BAR\n"
        "prog.asm:5: note: names that stand for numbers in 8080 assemblers are written as those numbers: B = 0\n");
    EXPECT_EQ(Cli({"-"}, ReadBytes(dir / "prog.asm")).err.find("note:"), std::string::npos);
    EXPECT_NE(Cli({"--sample", "-o", (dir / "sample.mac").string()})
                  .err.find("<sample>: note: extended syntax (-x) reads all "),
              std::string::npos);
}

TEST(Cli, CleanTranslationsExitWithZeroAndNamesWithoutExtensionGetOne) {
    TempDir dir;
    WriteBytes(dir / "clean", "\tNOP\n");
    WriteBytes(dir / "v1.2.asm", "\tRET\n");
    const auto run = Cli({(dir / "clean").string(), (dir / "v1.2.asm").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "mnemora-cli: 2 files, 2 lines: 0 errors\n");
    EXPECT_EQ(ReadBytes(dir / "clean.mac"), "\tnop\r\n");
    EXPECT_EQ(ReadBytes(dir / "v1.2.mac"), "\tret\r\n");
}

TEST(Cli, StandardInputAndOutputCarryTheSavedBytes) {
    TempDir dir;
    WriteBytes(dir / "prog.asm", kSource);
    const auto saved = Cli({"-o", (dir / "out.mac").string(), (dir / "prog.asm").string()});
    const auto piped = Cli({}, kSource);
    const auto dash = Cli({"-q", "-"}, kSource);
    EXPECT_EQ(piped.out, ReadBytes(dir / "out.mac"));
    EXPECT_EQ(piped.err, "<stdin>:4: error: invalid opcode: COUNT EQU 10\n");
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(dash.out, kTranslation);
    EXPECT_EQ(dash.err, "");
    EXPECT_EQ(dash.exitCode, 1);
    // Only the first bytes of the input can be a byte-order mark; the same bytes at the
    // start of a later line, even an unended last one, are text.
    for (const std::string lookalike : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        const std::string input = "\tNOP\r\n" + lookalike + "X";
        WriteBytes(dir / "mark.asm", input);
        const auto fromFile = Cli({"-q", "-o", "-", (dir / "mark.asm").string()});
        EXPECT_EQ(fromFile.out, "\tnop\r\n" + lookalike + "X\r\n");
        EXPECT_EQ(Cli({"-q", "-o", "-", "-"}, input).out, fromFile.out);
        EXPECT_EQ(Cli({"-q", "-x", "-o", "-", "-"}, input).out, fromFile.out);
    }
    const auto toStdout = Cli({"-o", "-", (dir / "prog.asm").string()});
    EXPECT_EQ(toStdout.out, kTranslation);
    // Devices and pipes named as the output are written directly, not replaced.
    EXPECT_EQ(Cli({"-q", "-o", "/dev/stdout", (dir / "prog.asm").string()}).out, kTranslation);
    const auto discarded = Cli({"-q", "-o", "/dev/null", (dir / "prog.asm").string()});
    EXPECT_EQ(discarded.exitCode, 1);
    EXPECT_EQ(discarded.err, "");
}

TEST(Cli, AFileErrorStopsOnlyThatFile) {
    TempDir dir;
    WriteBytes(dir / "good.asm", "\tNOP\r\n");
    const auto run = Cli({"missing.asm", "good.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "mnemora-cli: Cannot open file \"" + (dir / "missing.asm").string() +
                           "\". No such file or directory\n"
                           "mnemora-cli: 2 files (1 failed), 1 line: 0 errors\n");
    EXPECT_EQ(ReadBytes(dir / "good.mac"), "\tnop\r\n");
}

TEST(Cli, RefusesToWriteOverItsInput) {
    TempDir dir;
    WriteBytes(dir / "prog.mac", kSource);
    WriteBytes(dir / "other.asm", kSource);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"prog.mac"}, {"-o", "./other.asm", "other.asm"}}) {
        const auto run = Cli(args, {}, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("would replace its own source"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadBytes(dir / "prog.mac"), kSource);
    EXPECT_EQ(ReadBytes(dir / "other.asm"), kSource);
}

TEST(Cli, LayoutOptionsReachTheEngine) {
    const std::string line = "\tmov a,b\t; c\n";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "\tld\ta,b\t\t\t; c\r\n"},
        {{"--upper"}, "\tLD\tA,b\t\t\t; c\r\n"},
        {{"--upper-operands"}, "\tLD\tA,B\t\t\t; c\r\n"},
        {{"--comment-column", "32"}, "\tld\ta,b\t; c\r\n"},
        {{"--comment-column=96"}, "\tld\ta,b\t\t\t\t\t\t\t\t\t; c\r\n"},  // at column 88
        {{"--append-tabs", "6"}, "\tld\ta,b\t\t\t\t\t\t\t; c\r\n"},
        {{"--append-tabs", "0", "--pad", "0"}, "\tld\ta,b\t;c\r\n"},
        {{"--pad=3"}, "\tld\ta,b\t\t\t;   c\r\n"},
    };
    for (const Case& c : cases) {
        const auto run = Cli(c.args, line);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.expected) << testing::PrintToString(c.args);
    }
}

TEST(Cli, UsageErrorsSayWhatIsWrongAndWhereToLook) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {{"--pad", "7"}, "mnemora-cli: --pad takes a whole number from 0 to 6, not '7'"},
        {{"--pad=-1"}, "mnemora-cli: --pad takes a whole number from 0 to 6, not '-1'"},
        {{"--append-tabs", "2x"}, "mnemora-cli: --append-tabs takes a whole number from 0 to 6, not '2x'"},
        {{"--comment-column", ""},
         "mnemora-cli: --comment-column takes a whole number from 32 to 96 in steps of 8, not ''"},
        {{"--comment-column=44"},
         "mnemora-cli: --comment-column takes a whole number from 32 to 96 in steps of 8, not '44'"},
        {{"--comment-column=104"},
         "mnemora-cli: --comment-column takes a whole number from 32 to 96 in steps of 8, not '104'"},
        {{"--comment-column", "40", "--append-tabs", "1"},
         "mnemora-cli: --comment-column and --append-tabs exclude each other"},
        {{"-o", "x.mac", "a.asm", "b.asm"}, "mnemora-cli: --output takes only one FILE"},
        {{"--error-list", "e.txt", "a.asm", "b.asm"}, "mnemora-cli: --error-list takes only one FILE"},
        {{"--bogus"}, "mnemora-cli: unrecognized option '--bogus'"},
        {{"one.asm", "--upper=yes"}, "mnemora-cli: option '--upper' takes no value"},
        {{"--upper-operands=x"}, "mnemora-cli: option '--upper-operands' takes no value"},
        {{"--version=2"}, "mnemora-cli: option '--version' takes no value"},
        {{"--versio=3"}, "mnemora-cli: unrecognized option '--versio=3'"},
        {{"--sample=1"}, "mnemora-cli: option '--sample' takes no value"},
        {{"--quiet=1"}, "mnemora-cli: option '--quiet' takes no value"},
        {{"-Z"}, "mnemora-cli: unrecognized option '-Z'"},
        {{"-qZ", "a.asm"}, "mnemora-cli: unrecognized option '-Z'"},
        {{"--dump", "samples"}, "mnemora-cli: --dump takes source-listing, dest-listing or sample, not 'samples'"},
        {{"--sample", "a.asm"}, "mnemora-cli: --sample takes no FILE"},
        {{"--pad"}, "mnemora-cli: option '--pad' needs a value"},
        {{"a.asm", "b.asm", "-o"}, "mnemora-cli: option '-o' needs a value"},
        {{"--target", "z80"}, "mnemora-cli: --target takes m80 or zilog, not 'z80'"},
        {{"--check-listings", "a.asm"}, "mnemora-cli: --check-listings checks the listings only; it takes no FILE"},
    };
    for (const Case& c : cases) {
        const auto run = Cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.firstLine + "\nTry 'mnemora-cli --help'.\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(Cli, HelpVersionAndDumps) {
    const auto help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: mnemora-cli [OPTION]... [FILE]...\n", 0), 0u);
    EXPECT_EQ(Cli({"--version"}).out, "mnemora-cli 1.5.5 (build 363)\n");

    const auto source = Cli({"--dump", "source-listing"});
    const auto dest = Cli({"--dump=dest-listing"});
    EXPECT_EQ(source.exitCode, 0);
    EXPECT_EQ(source.out.rfind("ACI\t$\r\nADC\t$\r\n", 0), 0u);
    EXPECT_EQ(std::count(source.out.begin(), source.out.end(), '\n'), 119);
    EXPECT_TRUE(source.out.ends_with("XTHL\r\n"));
    EXPECT_TRUE(dest.out.ends_with("ex\t(sp),hl\r\n"));
    // The built-in listings are these files, byte for byte.
    EXPECT_EQ(source.out, ReadBytes(std::filesystem::path(MNEMORA_RESOURCES_DIR) / "listings/source.otl"));
    EXPECT_EQ(dest.out, ReadBytes(std::filesystem::path(MNEMORA_RESOURCES_DIR) / "listings/destination.otl"));
    // The Zilog one is the MACRO-80 one with the rows of SBB and SBI naming the accumulator.
    std::string zilog = dest.out;
    std::size_t sbb = 0;
    for (int row = 1; row < 106; ++row) sbb = zilog.find("\r\n", sbb) + 2;
    ASSERT_EQ(zilog.substr(sbb, 14), "sbc\t$\r\nsbc\t$\r\n");
    zilog.replace(sbb, 14, "sbc\ta,$\r\nsbc\ta,$\r\n");
    EXPECT_EQ(Cli({"--target=zilog", "--dump=dest-listing"}).out, zilog);
}

// The built-in destination listing with the row of MVI A,$ writing "ld b,$", as an
// edit of the user's may break it, in `dir`/broken.otl.
std::string WriteBrokenListing(const std::filesystem::path& dir) {
    std::string rows = Cli({"--dump=dest-listing"}).out;
    std::size_t start = 0;
    for (int row = 0; row < 63; ++row) start = rows.find("\r\n", start) + 2;
    rows.replace(start, rows.find("\r\n", start) - start, "ld\tb,$");
    WriteBytes(dir / "broken.otl", rows);
    return "--dest-listing=" + (dir / "broken.otl").string();
}

TEST(Cli, VerifyReportsEachLineThatDiffersAndSummarizes) {
    TempDir dir;
    const std::string listing = WriteBrokenListing(dir.path());
    const std::string source = "\tMVI\tA,5\r\n\tMOV\tA,B\r\nX:\tSAVE\r\n\tRST\t1\r\n";
    const auto loud = Cli({"--verify", listing, "-o", "-", "-"}, source);
    EXPECT_EQ(loud.exitCode, 1);
    EXPECT_EQ(loud.err,
              "<stdin>:1: error: translation differs: 8080 3E n=5 vs Z80 06 n=5\n"
              "<stdin>:3: error: invalid opcode: X:\tSAVE\n"
              "<stdin>: verified 3 translated lines, 1 of them differ; 0 could not be verified\n");
    const auto quiet = Cli({"--verify", listing, "-q", "-o", "-", "-"}, source);
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, loud.out);
    // Without --verify nothing is encoded, and the translation is the same.
    const auto plain = Cli({listing, "-q", "-o", "-", "-"}, source);
    EXPECT_EQ(plain.out, loud.out);
    EXPECT_EQ(plain.err, "");
}

// A translated line that verification cannot prove (here DCX without its operand,
// which the 8080 has no encoding for) is a warning of its own; --verify exits 0 with
// it and --require-proof 1, so that a script can tell a run that proved every line.
TEST(Cli, LinesNotVerifiedAreWarningsThatRequireProofFails) {
    const std::string proven = "\tMVI\tA,5\r\n\tDCX\tB\r\n";
    const std::string unproven = proven + "\tDCX\r\n";
    struct Run {
        std::vector<std::string> options;
        std::string source;
        int exitCode;
        std::string err;
    };
    const std::string summary = "<stdin>: verified 2 translated lines, 0 of them differ; ";
    const std::string warning = "<stdin>:3: warning: not verified: 8080 (none) vs Z80 0B\n";
    for (const Run& run : std::vector<Run>{
             {{"--verify"}, proven, 0, summary + "0 could not be verified\n"},
             {{"--require-proof"}, proven, 0, summary + "0 could not be verified\n"},
             {{"--verify"}, unproven, 0, warning + summary + "1 could not be verified\n"},
             {{"--require-proof"}, unproven, 1, warning + summary + "1 could not be verified\n"},
             {{"--require-proof", "-q"}, unproven, 1, ""},
             {{"--require-proof"}, unproven + "\tFOO\r\n", 1,
              warning + "<stdin>:4: error: invalid opcode: FOO\n" + summary + "1 could not be verified\n"},
             {{}, unproven, 0, ""},
         }) {
        std::vector<std::string> args = run.options;
        for (const char* extra : {"-o", "/dev/null", "-"}) args.emplace_back(extra);
        const auto result = Cli(args, run.source);
        const std::string what = std::to_string(run.options.size()) + " options, " +
                                 (run.options.empty() ? std::string() : run.options[0]) + " on " + run.source;
        EXPECT_EQ(result.exitCode, run.exitCode) << what;
        EXPECT_EQ(result.err, run.err) << what;
    }
    // The error list has an entry of its own kind for it, after the differences.
    TempDir dir;
    WriteBytes(dir / "prog.asm", unproven);
    ASSERT_EQ(Cli({"--verify", "-q", "--error-list=prog.err", "prog.asm"}, {}, dir.path()).exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "prog.err"), "???NOT VERIFIED??? at line   2 : 8080 (none) vs Z80 0B\r\n");
}

// What a run says on standard error, by option set: a file's verification ends with its
// counts, a batch of more than one file with one line of totals (source lines, and
// errors apart from differences), and -q leaves out all of it but a file that could not
// be read. The exit status stays that of the worst file.
TEST(Cli, ABatchEndsWithItsTotalsAndQuietSaysNothingOfThem) {
    TempDir dir;
    const std::string listing = WriteBrokenListing(dir.path());  // MVI A,5 differs
    WriteBytes(dir / "a.asm", "\tMVI\tA,5\r\n\tFOO\r\n\tDCX\r\n");
    WriteBytes(dir / "b.asm", "\tNOP\r\n\tMOV\tA,B\r\n");
    WriteBytes(dir / "c.asm", "\tNOP ! RET\r\n");
    WriteBytes(dir / "d.asm", "\tRET\r\n");
    const std::string invalid = "a.asm:2: error: invalid opcode: FOO\n";
    const std::string verifiedA = "a.asm:1: error: translation differs: 8080 3E n=5 vs Z80 06 n=5\n" + invalid +
                                  "a.asm:3: warning: not verified: 8080 (none) vs Z80 0B\n"
                                  "a.asm: verified 1 translated lines, 1 of them differ; 1 could not be verified\n";
    const std::string verifiedB = "b.asm: verified 2 translated lines, 0 of them differ; 0 could not be verified\n";
    const std::string missing =
        "mnemora-cli: Cannot open file \"" + (dir / "missing.asm").string() + "\". No such file or directory\n";
    struct Run {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    for (const Run& run : std::vector<Run>{
             {{"a.asm"}, 1, invalid},
             {{"-q", "a.asm"}, 1, ""},
             {{"a.asm", "b.asm"}, 1, invalid + "mnemora-cli: 2 files, 5 lines: 1 error\n"},
             {{"-q", "a.asm", "b.asm"}, 1, ""},
             {{"--verify", "a.asm"}, 1, verifiedA},
             {{"--verify", "-q", "a.asm"}, 1, ""},
             {{"--verify", "a.asm", "b.asm"}, 1,
              verifiedA + verifiedB + "mnemora-cli: 2 files, 5 lines: 1 error, 1 differ, 1 not verified\n"},
             {{"--quiet", "--verify", "a.asm", "b.asm"}, 1, ""},
             {{"--require-proof", "b.asm", "d.asm"}, 0,
              verifiedB + "d.asm: verified 1 translated lines, 0 of them differ; 0 could not be verified\n"
                          "mnemora-cli: 2 files, 3 lines: 0 errors, 0 differ, 0 not verified\n"},
             {{"--verify", "b.asm", "missing.asm"}, 2,
              verifiedB + missing + "mnemora-cli: 2 files (1 failed), 2 lines: 0 errors, 0 differ, 0 not verified\n"},
             {{"-q", "--verify", "b.asm", "missing.asm"}, 2, missing},
             // Statements split at "!" are counted as the source line they share.
             {{"-x", "a.asm", "c.asm"}, 1,
              invalid +
                  "c.asm:1: note: statements separated by '!' are written on lines of their own; from here on, line "
                  "numbers of the translation run ahead of the source's\n"
                  "mnemora-cli: 2 files, 4 lines: 1 error\n"},
         }) {
        std::vector<std::string> args = {listing};
        args.insert(args.end(), run.args.begin(), run.args.end());
        const auto result = Cli(args, {}, dir.path());
        EXPECT_EQ(result.exitCode, run.exitCode) << testing::PrintToString(run.args);
        EXPECT_EQ(result.err, run.err) << testing::PrintToString(run.args);
    }
    // Lines are counted over every stretch a source is read in.
    const auto stretched =
        RunProcess("/usr/bin/env", {"MNEMORA_STRETCH_BYTES=7", MNEMORA_CLI, "a.asm", "b.asm"}, {}, dir.path());
    EXPECT_EQ(stretched.err, invalid + "mnemora-cli: 2 files, 5 lines: 1 error\n");
}

// With extended syntax, a line split at "!" is reported statement by statement: each
// report names the statement it is about, not the whole line.
TEST(Cli, ReportsOfALineSplitAtBangNameTheirStatements) {
    const auto run = Cli({"-x", "--verify", "-o", "/dev/null", "-"}, "\tMOV\tA,M ! FOO 1 ! DCX ! BAR\t; c\r\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("<stdin>:1: error: invalid opcode: FOO 1\n"
                           "<stdin>:1: warning: not verified: 8080 (none) vs Z80 0B\n"
                           "<stdin>:1: error: invalid opcode: BAR\t; c\n"),
              std::string::npos)
        << run.err;
}

// Names that stand for registers are proved as those registers: the 8080 side reads
// each use as the register of the name's value there, followed through SET, for both
// targets.
TEST(Cli, VerifyProvesRegisterAliasesAsRegisters) {
    TempDir dir;
    WriteBytes(dir / "alias.asm",
               "UR\tEQU\tB\r\nPR\tSET\tH\r\n\tMOV\tA,UR ! PUSH PR ! DAD UR\r\nPR\tSET\tPR+2\r\n\tINR\tPR\r\n");
    for (const char* target : {"--target=m80", "--target=zilog"}) {
        SCOPED_TRACE(target);
        const auto run = Cli({"-x", "--verify", target, "-o", "-", "alias.asm"}, {}, dir.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(
            run.err.ends_with("\nalias.asm: verified 4 translated lines, 0 of them differ; 0 could not be verified\n"))
            << run.err;
        EXPECT_NE(run.out.find("\tld\ta,b\r\n\tpush\thl\r\n\tadd\thl,bc\r\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\tinc\t(hl)\r\n"), std::string::npos) << run.out;
    }
}

// A long source is checked a stretch behind its translation; the reports still come
// in the order of the lines, and the counts cover every stretch.
TEST(Cli, VerifyReportsInLineOrderAcrossStretches) {
    std::string source;
    for (int i = 0; i < 20000; ++i) source += i % 2 == 0 ? "\tMVI\tA,5\t; a broken row translates it\r\n" : "\tFOO\r\n";
    TempDir dir;
    WriteBytes(dir / "long.asm", source);
    const auto run = Cli({"--verify", WriteBrokenListing(dir.path()), "-o", "/dev/null", "long.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    std::istringstream reports(run.err);
    int previous = 0, differ = 0, invalid = 0;
    for (std::string report; std::getline(reports, report);) {
        if (report.rfind("long.asm:", 0) != 0 || report.find("verified") != std::string::npos) continue;
        const int line = std::stoi(report.substr(9));
        EXPECT_EQ(line, previous + 1) << report;
        previous = line;
        (report.find("translation differs") != std::string::npos ? differ : invalid) += 1;
    }
    EXPECT_EQ(differ, 10000);
    EXPECT_EQ(invalid, 10000);
    EXPECT_NE(
        run.err.find("long.asm: verified 10000 translated lines, 10000 of them differ; 0 could not be verified\n"),
        std::string::npos);
}

TEST(Cli, CheckListingsNamesTheRowsThatDoNotEncodeTheSame) {
    const auto builtin = Cli({"--check-listings"});
    EXPECT_EQ(builtin.exitCode, 0);
    EXPECT_EQ(builtin.err, "<built-in listings>: checked 119 of 119 row pairs, 0 of them do not encode the same\n");
    EXPECT_EQ(Cli({"--check-listings", "--target=zilog"}).exitCode, 0);

    TempDir dir;
    std::string rows = Cli({"--dump=dest-listing"}).out;
    rows.replace(rows.find("jp\tz,$"), 7, "jp\tnz,$");
    WriteBytes(dir / "mine.otl", rows);
    const auto broken = Cli({"--check-listings", "--dest-listing=mine.otl"}, {}, dir.path());
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err,
              "mine.otl:47: error: row 46 (JZ $ / jp nz,$) with $ = X: 8080 CA nn=X vs Z80 C2 nn=X\n"
              "mine.otl: checked 119 of 119 row pairs, 1 of them do not encode the same\n");
}

TEST(Cli, TheBuiltInSampleIsAnInputLikeAnyOther) {
    TempDir dir;
    const auto dumped = Cli({"--dump=sample"});
    EXPECT_EQ(dumped.exitCode, 0);
    EXPECT_EQ(std::count(dumped.out.begin(), dumped.out.end(), '\n'), 776);
    WriteBytes(dir / "sample.asm", dumped.out);

    const auto fromFile = Cli({"-q", "-o", "-", (dir / "sample.asm").string()});
    const auto sample = Cli({"--sample"});
    EXPECT_EQ(sample.out, fromFile.out);
    EXPECT_EQ(sample.exitCode, 1);  // its EQU lines and labelled DB lines are no instructions
    EXPECT_EQ(sample.err.rfind("<sample>:24: error: invalid opcode: BDOS\tEQU\t0005H", 0), 0u);

    EXPECT_EQ(Cli({"--sample", "-q", "-o", (dir / "sample.mac").string()}).out, "");
    EXPECT_EQ(ReadBytes(dir / "sample.mac"), fromFile.out);
}

TEST(Cli, ListingFilesAndTheErrorListFile) {
    TempDir dir;
    WriteBytes(dir / "src.otl", "MOV\tA,$\r\nHALT\r\n");
    WriteBytes(dir / "dst.otl", "LD\tA,$\r\nhalt\r\n");
    WriteBytes(dir / "prog.asm", "\tMOV A,B\r\nHERE:\tHALT\r\n\tNOP\r\n");
    const auto run =
        Cli({"--source-listing", "src.otl", "--dest-listing", "dst.otl", "--error-list", "errors.txt", "prog.asm"}, {},
            dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadBytes(dir / "prog.mac"), "\tld\ta,B\r\nHERE:\thalt\r\n\tNOP\r\n");
    EXPECT_EQ(ReadBytes(dir / "errors.txt"), "***ERROR*** Invalid Opcode at line   2 : \"\tNOP\"\r\n");

    const auto clean = Cli({"--error-list", "none.txt", "-"}, "\tNOP\r\n", dir.path());
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "none.txt"), "");

    // "-" is standard output for the error list as for the translation, but not both at once.
    const auto listed = Cli({"-q", "-o", "out.mac", "--error-list", "-", "prog.asm"}, {}, dir.path());
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(listed.out, "***ERROR*** Invalid Opcode at line   1 : \"HERE:\tHALT\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));
    for (const std::vector<std::string>& both : {std::vector<std::string>{"--error-list", "-", "-"},
                                                 {"--error-list", "/dev/stdout", "-o", "-", "prog.asm"},
                                                 {"--error-list", "-", "--sample"}}) {
        const auto refused = Cli(both, "\tNOP\r\n", dir.path());
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("--error-list writes to standard output only when the translation goes elsewhere"),
                  std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "-"));

    const auto dumped = Cli({"--source-listing", "src.otl", "--dump", "source-listing"}, {}, dir.path());
    EXPECT_EQ(dumped.out, "MOV\tA,$\r\nHALT\r\n");
    const auto missing = Cli({"--dest-listing", "nope.otl", "prog.asm"}, {}, dir.path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err.rfind("mnemora-cli: Cannot open file \"", 0), 0u);
}

}  // namespace
}  // namespace mnemora
