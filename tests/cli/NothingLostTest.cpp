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
        // A source's name where an output's belongs: most likely the FILE, its option's
        // own value forgotten, while standard input (no terminal) is translated.
        {{"--error-list", "p.asm"}, "p.asm: the error list would take the name of a source (*.asm)"},
        {{"--error-list", "new.ASM", "p.asm"}, "new.ASM: the error list would take the name of a source (*.asm)"},
        {{"-o", "p.asm"}, "p.asm: the translation of standard input would replace this source"},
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

// Each output of a run is checked against every input and every other output before
// the first is written: one clash, and nothing is written at all.
TEST(NothingLost, ABatchIsCheckedWholeBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"ok.asm", "a.asm", "a.mac"},
         "a.asm: the translation would replace a.mac, another source of this run; translate one of them on its own "
         "with -o"},
        {{"ok.asm", "b.asm", "b.z80"},
         "b.z80: the translation would replace that of b.asm (b.mac); translate one of them on its own with -o"},
        {{"b.asm", "ok.asm", "sub/../b.z80"},
         "sub/../b.z80: the translation would replace that of b.asm (sub/../b.mac); translate one of them on its own "
         "with -o"},
    };
    const std::vector<std::string> fixture = {"B.z80", "a.asm", "a.mac", "b.asm", "b.z80", "ok.asm", "sub"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.files));
        TempDir dir;
        for (const std::string& name : fixture)
            if (name == "sub")
                fs::create_directory(dir / name);
            else
                WriteBytes(dir / name, name == "a.mac" ? kOld : kSource);
        const auto run = RunProcess(MNEMORA_CLI, c.files, {}, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "mnemora-cli: " + c.message + "\n");
        EXPECT_EQ(Names(dir.path()), fixture);
        EXPECT_EQ(ReadBytes(dir / "a.mac"), kOld);
    }
    // Where the folder tells letter case apart, b.mac and B.mac are two files.
    TempDir dir;
    WriteBytes(dir / "b.asm", kSource);
    WriteBytes(dir / "B.z80", "\tNOP\r\n");
    auto run = RunProcess(MNEMORA_CLI, {"b.asm", "B.z80"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "b.mac"), kTranslation);
    EXPECT_EQ(ReadBytes(dir / "B.mac"), "\tnop\r\n");
    // Outputs that are written where they stand, not replaced, may take more than one.
    run = RunProcess(MNEMORA_CLI, {"-o", "/dev/null", "--error-list", "/dev/null", "b.asm"}, {}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// Started with standard input, output or error closed, the program must not let a file
// it opens take their descriptors: diagnostics would go into the translation.
TEST(NothingLost, ClosedStandardDescriptorsAreTakenByNoFile) {
    TempDir dir;
    WriteBytes(dir / "err.asm", "\tFOO\r\n\tNOP\r\n");
    for (const char* closing : {"2>&-", "0<&- 1>&- 2>&-", "1>&-"}) {
        SCOPED_TRACE(closing);
        fs::remove(dir / "s.mac");
        const auto run =
            Sh(std::string("\"$CLI\" -o s.mac err.asm --error-list e.txt ") + closing + "; echo rc=$?", dir.path());
        EXPECT_EQ(run.out, "rc=1\n");
        EXPECT_EQ(ReadBytes(dir / "s.mac"), "\tFOO\r\n\tnop\r\n");
        EXPECT_EQ(ReadBytes(dir / "e.txt"), "***ERROR*** Invalid Opcode at line   0 : \"\tFOO\"\r\n");
    }
    // Standard input closed reads as empty.
    const auto run = Sh("\"$CLI\" -q -o s.mac 0<&-; echo rc=$?", dir.path());
    EXPECT_EQ(run.out, "rc=0\n");
    EXPECT_EQ(ReadBytes(dir / "s.mac"), "");
}

// A reader that closes its pipe, and the file size limit, make write errors like any
// other: reported, the old file kept, no temporary left, the rest of the batch done.
TEST(NothingLost, ABrokenPipeAndTheFileSizeLimitAreWriteErrors) {
    TempDir dir;
    WriteBytes(dir / "big.asm", BigSource(1));
    WriteBytes(dir / "big.mac", kOld);
    WriteBytes(dir / "p.asm", kSource);
    std::string invalid;
    for (int i = 0; i < 100000; ++i) invalid += "\tFOO\r\n";
    WriteBytes(dir / "bad.asm", invalid);
    const auto bash = [&](const std::string& script) {
        return RunProcess("/bin/bash", {"-c", "CLI='" + std::string(MNEMORA_CLI) + "'\n" + script}, {}, dir.path());
    };
    // Diagnostics into a pipe whose reader is gone: the translations are still written.
    auto run = bash("\"$CLI\" bad.asm p.asm 2>&1 >/dev/null | head -1; echo \"rc=${PIPESTATUS[0]}\"");
    EXPECT_EQ(run.out, "bad.asm:1: error: invalid opcode: FOO\nrc=1\n");
    EXPECT_EQ(fs::file_size(dir / "bad.mac"), invalid.size());
    EXPECT_EQ(ReadBytes(dir / "p.mac"), kTranslation);
    // The translation into such a pipe.
    run = bash("\"$CLI\" -q -o - big.asm | head -c 10 >/dev/null; echo \"rc=${PIPESTATUS[0]}\"");
    EXPECT_EQ(run.out, "rc=2\n");
    EXPECT_EQ(run.err, "mnemora-cli: Stream write error on standard output. Broken pipe\n");
    // 200 blocks of 512 bytes; big.mac would take 1 MB.
    fs::remove(dir / "p.mac");
    run = bash("ulimit -f 200; \"$CLI\" -q big.asm p.asm; echo \"rc=$?\"");
    EXPECT_EQ(run.out, "rc=2\n");
    EXPECT_EQ(run.err, "mnemora-cli: Stream write error on file \"" + fs::canonical(dir / "big.mac").string() +
                           "\". File too large\n");
    EXPECT_EQ(ReadBytes(dir / "big.mac"), kOld);
    EXPECT_EQ(ReadBytes(dir / "p.mac"), kTranslation);
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"bad.asm", "bad.mac", "big.asm", "big.mac", "p.asm", "p.mac"}));
}

// A FAT file system through FUSE, as memory cards are met: it keeps no permissions
// (fchmod says "Function not implemented"), has no unnamed files, folds letter case,
// and gives each spelling of a name an inode number of its own. Unmounted when it goes.
class FatMount {
public:
    explicit FatMount(const fs::path& dir) : point_(dir / "fat") {
        fs::create_directory(point_);
        const std::string image = (dir / "fat.img").string();
        mounted_ = RunProcess("/bin/sh", {"-c", "PATH=$PATH:/usr/sbin:/sbin; truncate -s 8M '" + image +
                                                    "' && mkfs.vfat '" + image + "' >/dev/null && fusefat -o rw+ '" +
                                                    image + "' '" + point_.string() + "' >/dev/null"})
                       .exitCode == 0;
    }
    ~FatMount() {
        if (mounted_) RunProcess("fusermount", {"-u", point_.string()});
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;
    bool Mounted() const { return mounted_; }
    const fs::path& path() const { return point_; }

private:
    fs::path point_;
    bool mounted_ = false;
};

TEST(NothingLost, AFatFileSystemIsWrittenAndItsLetterCaseFolded) {
    if (::geteuid() != 0 || !fs::exists("/dev/fuse")) GTEST_SKIP() << "mounting through FUSE needs root and /dev/fuse";
    TempDir dir;
    FatMount fat(dir.path());
    ASSERT_TRUE(fat.Mounted()) << "fusefat and mkfs.vfat are needed (Debian's fusefat and dosfstools)";
    const fs::path& m = fat.path();
    WriteBytes(m / "p.asm", kSource);
    WriteBytes(m / "p.mac", kOld);
    // Replaced through a named temporary, whose mode and owner cannot be set.
    auto run = RunProcess(MNEMORA_CLI, {"-q", "p.asm"}, {}, m);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(m / "p.mac"), kTranslation);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"p.asm", "p.mac"}));

    // Names that differ in letter case only are one file, existing or still to be made.
    WriteBytes(m / "Prog.Mac", kSource);
    WriteBytes(m / "b.asm", kSource);
    WriteBytes(m / "B.z80", kSource);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"Prog.Mac"}, "Prog.Mac: the translation would replace its own source; choose another path with -o"},
        {{"b.asm", "B.z80"},
         "B.z80: the translation would replace that of b.asm (B.mac); translate one of them on its own with -o"},
        {{"-o", "p.mac", "--error-list", "P.MAC", "p.asm"},
         "P.MAC: the error list would replace the translation; choose another path for --error-list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        run = RunProcess(MNEMORA_CLI, c.args, {}, m);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "mnemora-cli: " + c.message + "\n");
    }
    EXPECT_EQ(ReadBytes(m / "Prog.Mac"), kSource);
    EXPECT_EQ(ReadBytes(m / "p.mac"), kTranslation);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"B.z80", "Prog.Mac", "b.asm", "p.asm", "p.mac"}));

    // The file size limit met while the named temporary is written: it goes, the old file
    // stays, and the batch goes on.
    WriteBytes(m / "big.asm", BigSource(1));
    WriteBytes(m / "big.mac", kOld);
    fs::remove(m / "p.mac");
    run = RunProcess("/bin/bash", {"-c", "ulimit -f 200; '" + std::string(MNEMORA_CLI) + "' -q big.asm p.asm"}, {}, m);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "mnemora-cli: Stream write error on file \"" + (m / "big.mac").string() + "\". File too large\n");
    EXPECT_EQ(ReadBytes(m / "big.mac"), kOld);
    EXPECT_EQ(ReadBytes(m / "p.mac"), kTranslation);
    EXPECT_EQ(Names(m),
              (std::vector<std::string>{"B.z80", "Prog.Mac", "b.asm", "big.asm", "big.mac", "p.asm", "p.mac"}));
}

// The old file may be writable and its folder not; the message names the folder.
TEST(NothingLost, AFolderThatRefusesTheNewFileIsNamed) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    WriteBytes(dir / "p.asm", kSource);
    fs::permissions(dir / "p.asm", fs::perms::all);
    WriteBytes(locked / "out.mac", kOld);
    fs::permissions(locked / "out.mac", fs::perms::all);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root may write any folder: the program runs as nobody then.
    std::vector<std::string> asUser;
    if (::geteuid() == 0) asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const std::string folder = fs::canonical(locked).string();
    for (const char* target : {"out.mac", "new.mac"}) {
        SCOPED_TRACE(target);
        std::vector<std::string> command = asUser;
        command.insert(command.end(), {MNEMORA_CLI, "-q", "-o", (locked / target).string(), (dir / "p.asm").string()});
        const auto run = RunProcess(command[0], {command.begin() + 1, command.end()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "mnemora-cli: Cannot create file \"" + folder + "/" + target +
                               "\". Permission denied for its folder \"" + folder + "\", where the new file is made\n");
    }
    EXPECT_EQ(ReadBytes(locked / "out.mac"), kOld);
    EXPECT_EQ(Names(locked), (std::vector<std::string>{"out.mac"}));
    fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);
}

// Half a UTF-16 character at the end is undecodable, like ill-formed UTF-8; a NUL ends
// the text, and the program says so.
TEST(NothingLost, HalfAUtf16CharacterIsAnErrorAndANulIsSaid) {
    TempDir dir;
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("\tNOP\r\n\tRET\r\n")) utf16 += {c, '\0'};
    WriteBytes(dir / "odd.asm", utf16 + "X");
    WriteBytes(dir / "odd.mac", kOld);
    WriteBytes(dir / "nul16.asm", utf16 + std::string("\0\0", 2) + "X");
    WriteBytes(dir / "nul.asm", std::string("\tNOP\r\n\0\tRET\r\n", 13));
    for (const char* way : {"", "MNEMORA_STRETCH_BYTES=5 ", "-x "}) {
        SCOPED_TRACE(way);
        const std::string cli = std::string(way).starts_with("-x") ? "\"$CLI\" -x" : std::string(way) + "\"$CLI\"";
        auto run = Sh(cli + " -q odd.asm; echo rc=$?", dir.path());
        EXPECT_EQ(run.out, "rc=2\n");
        EXPECT_EQ(run.err, "mnemora-cli: Cannot decode file \"" + fs::canonical(dir / "odd.asm").string() +
                               "\": an odd last byte of UTF-16 at byte 26\n");
        EXPECT_EQ(ReadBytes(dir / "odd.mac"), kOld);
        // Said also with -q: what follows the NUL is not translated.
        for (const char* name : {"nul16", "nul"}) {
            run = Sh(cli + " -q " + name + ".asm; echo rc=$?", dir.path());
            EXPECT_EQ(run.out, "rc=0\n");
            EXPECT_EQ(run.err, std::string("mnemora-cli: warning: ") + name + ".asm holds a NUL at byte " +
                                   (name == std::string("nul") ? "6" : "26") +
                                   " (is it a binary file?): only the text before it is translated\n");
            EXPECT_EQ(ReadBytes(dir / (std::string(name) + ".mac")),
                      name == std::string("nul") ? "\tnop\r\n" : "\tnop\r\n\tret\r\n");
        }
    }
    const auto run = RunProcess(MNEMORA_CLI, {"-o", "-"}, ReadBytes(dir / "nul.asm"));
    EXPECT_EQ(run.out, "\tnop\r\n");
    EXPECT_EQ(run.err,
              "mnemora-cli: warning: <stdin> holds a NUL at byte 6 (is it a binary file?): only the text before it is "
              "translated\n");
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"nul.asm", "nul.mac", "nul16.asm", "nul16.mac", "odd.asm", "odd.mac"}));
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
        // A run whose input has not ended is always caught mid-write, however fast the
        // translation has become: the source comes through a FIFO held open.
        SCOPED_TRACE(std::string(signal) + " while the input waits");
        WriteBytes(dir / "out.mac", kOld);
        const auto run = Sh(std::string("mkfifo in; env --default-signal \"$CLI\" -q -o out.mac - <in & pid=$!; "
                                        "exec 3>in; cat big.asm >&3; sleep 0.2; kill -") +
                                signal + " $pid; wait $pid; echo $?; exec 3>&-; rm in",
                            dir.path());
        EXPECT_NE(run.out, "0\n");
        killed += run.out != "0\n";
        EXPECT_EQ(ReadBytes(dir / "out.mac"), kOld);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"big.asm", "out.mac"}));
    }
    EXPECT_GT(killed, 0) << "no run was ended by its signal";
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
