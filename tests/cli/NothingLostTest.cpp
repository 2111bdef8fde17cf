// mnemora-cli under faults and hostile input: outputs that would replace an input,
// streams, full disks, read-only folders, locks, signals, long names, other owners,
// undecodable input, memory limits. The real binary on real files; a full disk and a
// read-only folder are real file systems (a small tmpfs in a mount namespace of the
// test's own). After every failure the old output is intact, no temporary file is
// left, and the message names the file and the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunProcess;
using test::TempDir;
using test::WriteBytes;

const std::string kSource = "START:\tMVI\tA,1\r\n\tRET\r\n";
const std::string kTranslation = "START:\tld\ta,1\r\n\tret\r\n";
const std::string kOld = "OLD CONTENT\r\n";

// Runs a shell script in `dir` with $CLI naming the program.
test::ProcessResult Sh(const std::string& script, const fs::path& dir) {
    return RunProcess("/bin/sh", {"-c", "CLI='" + std::string(MNEMORA_CLI) + "'\n" + script}, {}, dir);
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A source whose translation is about `megabytes` long.
std::string BigSource(int megabytes) {
    std::string text;
    const std::string line = "LOOP:\tMVI\tA,12H\t\t; a comment to make the line longer\r\n";
    while (text.size() < static_cast<std::size_t>(megabytes) << 20) text += line;
    return text;
}

bool CanMountInOwnNamespace() {
    return RunProcess("/usr/bin/unshare",
                      {"--user", "--map-root-user", "--mount", "sh", "-c", "mount -t tmpfs none /mnt && umount /mnt"})
               .exitCode == 0;
}

TEST(NothingLost, OutputsThatWouldReplaceAnInputAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"p.asm", "--error-list", "p.asm"}, "p.asm: the error list would replace the source"},
        {{"-o", "out.mac", "--error-list", "out.mac", "p.asm"},
         "out.mac: the error list would replace the translation"},
        {{"--error-list", "sub/../p.asm", "p.asm"}, "sub/../p.asm: the error list would replace the source"},
        {{"--error-list", "hard.asm", "p.asm"}, "hard.asm: the error list would replace the source"},
        {{"--error-list", "l.otl", "--source-listing", "l.otl", "p.asm"},
         "l.otl: the error list would replace the source listing"},
        {{"-o", "hard.asm", "p.asm"}, "p.asm: the translation would replace its own source"},
        {{"-o", "l.otl", "--dest-listing", "l.otl", "p.asm"}, "l.otl: the translation would replace a listing"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir / "p.asm", kSource);
        WriteBytes(dir / "out.mac", kOld);
        WriteBytes(dir / "l.otl", RunProcess(MNEMORA_CLI, {"--dump=source-listing"}).out);
        fs::create_directory(dir / "sub");
        fs::create_hard_link(dir / "p.asm", dir / "hard.asm");
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunProcess(MNEMORA_CLI, args, {}, dir.path());
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("mnemora-cli: " + c.message), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(dir / "p.asm"), kSource);
        EXPECT_EQ(ReadBytes(dir / "out.mac"), kOld);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"hard.asm", "l.otl", "out.mac", "p.asm", "sub"}));
    }
}

TEST(NothingLost, StreamsAreWrittenWhereTheyStandAndWhole) {
    TempDir dir;
    WriteBytes(dir / "p.asm", kSource);
    WriteBytes(dir / "big.asm", BigSource(1));
    const std::size_t bigSize = RunProcess(MNEMORA_CLI, {"-q", "-o", "-", (dir / "big.asm").string()}).out.size();
    ASSERT_GT(bigSize, 512u * 1024);

    // Appended to, as the shell opened it, never replaced.
    auto run =
        Sh("printf 'EARLIER\\n' > log; \"$CLI\" -q -o /dev/stdout p.asm >> log && "
           "printf 'EARLIER\\n' > log3; \"$CLI\" -q -o /dev/fd/3 p.asm 3>> log3",
           dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "log"), "EARLIER\n" + kTranslation);
    EXPECT_EQ(ReadBytes(dir / "log3"), "EARLIER\n" + kTranslation);

    // A slow reader gets every byte, through a pipe and through a FIFO opened late.
    run = Sh("\"$CLI\" -q -o /dev/stdout big.asm | (sleep 1; wc -c)", dir.path());
    EXPECT_EQ(std::stoul(run.out), bigSize) << run.err;
    run =
        Sh("mkfifo f; (sleep 1; timeout 10 cat f > got) & \"$CLI\" -q -o f big.asm; echo \"rc=$?\"; wait", dir.path());
    EXPECT_EQ(run.out, "rc=0\n") << run.err;
    EXPECT_EQ(fs::file_size(dir / "got"), bigSize);
}

// Each row breaks the save in one way; the old output must survive it whole.
TEST(NothingLost, AFailedSaveKeepsTheOldFileLeavesNoTemporaryAndSaysWhy) {
    struct Case {
        std::string name;
        std::string setUp;    // shell commands run first in the folder
        std::string output;   // the -o path
        std::string message;  // expected on standard error; FOLDER stands for the folder
        bool needsMount = false;
    };
    const std::vector<Case> cases = {
        {"device full", "", "/dev/full",
         "mnemora-cli: Stream write error on file \"/dev/full\". No space left on device\n"},
        {"a folder", "mkdir d.mac", "d.mac", "mnemora-cli: Cannot create file \"FOLDER/d.mac\". Is a directory\n"},
        {"locked by a writer", "(flock -x out.mac sleep 5 >/dev/null 2>&1 &) ; sleep 0.3", "out.mac",
         "mnemora-cli: Cannot create file \"FOLDER/out.mac\". Resource temporarily unavailable\n"},
        {"disk full", "mount -t tmpfs -o size=64k none m && printf 'OLD CONTENT\\r\\n' > m/out.mac", "m/out.mac",
         "mnemora-cli: Stream write error on file \"FOLDER/m/out.mac\". No space left on device\n", true},
        {"read-only folder", "mount -t tmpfs none m && printf 'OLD CONTENT\\r\\n' > m/out.mac && mount -o remount,ro m",
         "m/out.mac", "mnemora-cli: Cannot create file \"FOLDER/m/out.mac\". Read-only file system\n", true},
    };
    const bool canMount = CanMountInOwnNamespace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsMount && !canMount) {
            ADD_FAILURE() << "no mount namespace to be had (unshare --user --mount)";
            continue;
        }
        TempDir dir;
        WriteBytes(dir / "big.asm", BigSource(1));
        WriteBytes(dir / "out.mac", kOld);
        fs::create_directory(dir / "m");
        // Everything that must be seen inside the namespace is printed from there.
        const std::string script = c.setUp + "\n\"$CLI\" -q -o " + c.output + " big.asm; echo \"rc=$?\" >&2; cat " +
                                   (c.needsMount ? "m/out.mac" : "out.mac") + " >&2; ls -A " +
                                   (c.needsMount ? "m" : ".") + " | tr '\\n' ' ' >&2";
        const auto run = c.needsMount ? RunProcess("/usr/bin/unshare",
                                                   {"--user", "--map-root-user", "--mount", "sh", "-c",
                                                    "CLI='" + std::string(MNEMORA_CLI) + "'\n" + script},
                                                   {}, dir.path())
                                      : Sh(script, dir.path());
        std::string expected = c.message;
        for (std::size_t at; (at = expected.find("FOLDER")) != std::string::npos;)
            expected.replace(at, 6, fs::canonical(dir.path()).string());
        const std::string listing =
            c.needsMount ? "out.mac " : (c.name == "a folder" ? "big.asm d.mac m out.mac " : "big.asm m out.mac ");
        EXPECT_EQ(run.err, expected + "rc=2\n" + kOld + listing);
    }
}

TEST(NothingLost, SignalsDuringAWriteLeaveTheOldFileOrTheNewOneAndNoTemporary) {
    TempDir dir;
    WriteBytes(dir / "big.asm", BigSource(24));
    const std::string full = RunProcess(MNEMORA_CLI, {"-q", "-o", "-", (dir / "big.asm").string()}).out;
    int killed = 0;
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        for (const char* delay : {"0.05", "0.15", "0.3", "0.45", "0.6"}) {
            SCOPED_TRACE(std::string(signal) + " after " + delay + " s");
            WriteBytes(dir / "out.mac", kOld);
            // A shell starts background jobs with SIGINT ignored; env gives it back.
            const auto run = Sh(std::string("env --default-signal \"$CLI\" -q -o out.mac big.asm & pid=$!; sleep ") +
                                    delay + "; kill -" + signal + " $pid 2>/dev/null; wait $pid; echo $?",
                                dir.path());
            killed += run.out != "0\n";
            const std::string now = ReadBytes(dir / "out.mac");
            EXPECT_TRUE(now == kOld || now == full) << "out.mac holds " << now.size() << " bytes";
            EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"big.asm", "out.mac"}));
        }
    }
    EXPECT_GT(killed, 0) << "no run was ended by its signal: the input is too small to catch one";
}

TEST(NothingLost, LongNamesOtherOwnersAndSetIdBitsAreHandled) {
    TempDir dir;
    WriteBytes(dir / "p.asm", kSource);
    // The longest name the file system allows, already there.
    const std::string longName = std::string(251, 'n') + ".mac";
    WriteBytes(dir / longName, kOld);
    auto run = RunProcess(MNEMORA_CLI, {"-q", "-o", longName, "p.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / longName), kTranslation);
    EXPECT_EQ(Names(dir.path()).size(), 2u);

    if (::geteuid() != 0) GTEST_SKIP() << "replacing another user's file needs root";
    // A user without root's rights names the new file through /proc, and keeps it.
    const fs::path shared = dir / "shared";
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    WriteBytes(shared / "p.asm", kSource);
    WriteBytes(shared / "u.mac", kOld);
    ASSERT_EQ(::chown((shared / "u.mac").c_str(), 65534, 65534), 0);
    run = RunProcess("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", MNEMORA_CLI, "-q", "-o",
                                          (shared / "u.mac").string(), (shared / "p.asm").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(shared / "u.mac"), kTranslation);
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"p.asm", "u.mac"}));

    WriteBytes(dir / "o.mac", kOld);
    ASSERT_EQ(::chown((dir / "o.mac").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir / "o.mac").c_str(), 04755), 0);
    run = RunProcess(MNEMORA_CLI, {"-q", "-o", "o.mac", "p.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "o.mac").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(ReadBytes(dir / "o.mac"), kTranslation);
}

TEST(NothingLost, NoLineIsCutAndNothingUndecodableIsTakenForText) {
    TempDir dir;
    // Long lines are translated whole.
    const std::string data = "\tDB\t'" + std::string(10000, 'x') + "'\r\n";
    const std::string code = "\tMOV\tA,B\t; " + std::string(6000, 'c') + "\r\n";
    WriteBytes(dir / "long.asm", data + code);
    auto run = RunProcess(MNEMORA_CLI, {"-q", "-o", "-", "long.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, data + "\tld\ta,B\t\t\t; " + std::string(6000, 'c') + "\r\n");

    // A byte-order mark that promises UTF-8 the file does not keep: an error, no output.
    WriteBytes(dir / "bad.asm", "\xEF\xBB\xBF\tMOV A,B\r\n\xFF\r\n");
    run = RunProcess(MNEMORA_CLI, {"-q", "bad.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "mnemora-cli: Cannot decode file \"" + fs::canonical(dir / "bad.asm").string() +
                           "\": ill-formed UTF-8 at byte 13\n");
    EXPECT_FALSE(fs::exists(dir / "bad.mac"));
    run = RunProcess(MNEMORA_CLI, {"-q", "-o", "-"}, "\xEF\xBB\xBF\xC0\x80");
    EXPECT_EQ(run.err, "mnemora-cli: Cannot decode standard input: ill-formed UTF-8 at byte 3\n");
    EXPECT_EQ(run.out, "");
    // The same far into a long file, read a stretch at a time: the translation of the
    // stretches before is not put in place of the old output, and no temporary stays.
    std::string longBad = "\xEF\xBB\xBF";
    while (longBad.size() < 3'000'000) longBad += "\tMOV\tA,B\t; a line of a long file\r\n";
    const std::size_t badByte = longBad.size() + 5;  // the byte after "\tDB\t'"
    longBad += "\tDB\t'\xC3'\r\n\tNOP\r\n";
    WriteBytes(dir / "longbad.asm", longBad);
    WriteBytes(dir / "longbad.mac", "old translation\r\n");
    run = RunProcess(MNEMORA_CLI, {"-q", "longbad.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "mnemora-cli: Cannot decode file \"" + fs::canonical(dir / "longbad.asm").string() +
                           "\": ill-formed UTF-8 at byte " + std::to_string(badByte) + "\n");
    EXPECT_EQ(ReadBytes(dir / "longbad.mac"), "old translation\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);  // no temporary

    // A destination listing shorter than the source listing: rows without a partner
    // keep their lines as written and count as invalid opcodes; one warning says why.
    WriteBytes(dir / "short.otl", "adc\ta,$\r\n");
    WriteBytes(dir / "p.asm", "\tACI\t5\r\n\tMOV\tA,B\r\n");
    run = RunProcess(MNEMORA_CLI, {"--dest-listing", "short.otl", "-o", "-", "p.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "\tadc\ta,5\r\n\tMOV\tA,B\r\n");
    EXPECT_EQ(run.err,
              "mnemora-cli: warning: the source listing has 119 rows and the destination listing 1; source rows from 1 "
              "on have no partner (a source row without one is an invalid opcode)\n"
              "p.asm:2: error: invalid opcode: MOV\tA,B\n");

    // What a file holds never reaches the terminal as control sequences.
    WriteBytes(dir / "esc.asm", "\tFOO\t\x1b[2J\x07\x7f\x8d\r\n");  // 8D is U+008D in Windows-1252
    run = RunProcess(MNEMORA_CLI, {"-o", "/dev/null", "esc.asm"}, {}, dir.path());
    EXPECT_EQ(run.err, "esc.asm:1: error: invalid opcode: FOO\t^[[2J^G^?\\x8D\n");
}

// A line that never ends must be held whole, so memory runs out; that is an error.
TEST(NothingLost, RunningOutOfMemoryIsAnErrorNotACrash) {
#ifdef MNEMORA_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#endif
    // tr's own complaint about the pipe that closes under it is no concern here.
    const std::string endlessLine = "tr '\\000' A < /dev/zero 2>/dev/null | '" MNEMORA_CLI "' -q -o - -";
    const auto run = RunProcess("/usr/bin/prlimit", {"--as=1000000000", "--core=0", "/bin/sh", "-c", endlessLine});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err == "mnemora-cli: <stdin>: not enough memory to translate it; nothing was written\n" ||
                run.err == "mnemora-cli: Text exceeds memo capacity\n")
        << run.err;
}

// Extended syntax reads the whole source before it translates: an endless input ends
// at its first NUL, and one without NUL is refused at a share of the memory the process
// may use, before it exhausts the machine.
TEST(NothingLost, AWholeReadEndsAtTheFirstNulAndStaysWithinMemory) {
    auto run = RunProcess(MNEMORA_CLI, {"-x", "-o", "-", "/dev/zero"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
#ifdef MNEMORA_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#endif
    // 120 MB of source under a 400 MB address space: the limit is a quarter, 100 MB.
    const std::string endless =
        "yes '\tNOP' 2>/dev/null | head -c 120000000 2>/dev/null | '" MNEMORA_CLI "' -x -q -o - - | wc -c";
    run = RunProcess("/usr/bin/prlimit", {"--as=400000000", "--core=0", "/bin/sh", "-c", endless});
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(run.err, "mnemora-cli: <stdin>: not enough memory to translate it; nothing was written\n");
    // Within the limit the same source is translated.
    const std::string fits = "yes '\tNOP' | head -c 60000000 | '" MNEMORA_CLI "' -x -q -o - - | wc -l";
    run = RunProcess("/usr/bin/prlimit", {"--as=400000000", "--core=0", "/bin/sh", "-c", fits});
    EXPECT_EQ(run.out, "12000000\n");
}

}  // namespace
}  // namespace mnemora
