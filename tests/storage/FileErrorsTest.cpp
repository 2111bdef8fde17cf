// What happens when a file cannot be read or written: the messages, and that nothing
// is lost on the way.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "storage/FileError.h"
#include "storage/LineList.h"
#include "storage/TextRules.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs the action and hands back the text of the FileError it throws. When nothing is thrown it
// records a failure and returns an empty string, so the caller's comparison fails as well; an
// exception of another type passes through to the test framework.
std::u16string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& error) {
        return error.Message();
    }
    ADD_FAILURE() << "no FileError";
    return {};
}

std::u16string Path16(const fs::path& path) { return FromUtf8Lenient(path.string()); }

// Holds an advisory lock on a file through a descriptor of its own, as another
// program would.
class HeldLock {
public:
    // flock locks belong to the open file description, so this separate open conflicts with the
    // list's own even inside one process. LOCK_NB turns a lock that cannot be had into a failed
    // expectation instead of a hang.
    HeldLock(const fs::path& path, int operation) : fd_(::open(path.c_str(), O_RDONLY)) {
        EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0);
    }
    // Closing the only descriptor of this open also drops the lock.
    ~HeldLock() { ::close(fd_); }

private:
    int fd_;
};

// Shows that a save left no extra file behind. The final count also rejects an empty directory,
// where the loop finds no wrong name.
bool OnlyFileIn(const fs::path& dir, const std::string& name) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++count;
        if (entry.path().filename() != name) return false;
    }
    return count == 1;
}

TEST(FileErrors, OpeningAMissingFileNamesItsFullPathAndKeepsTheList) {
    TempDir dir;
    LineList list;
    list.SetText(u"kept");
    // The list gets a path relative to the working directory, while the expected message holds the
    // absolute one.
    const fs::path relative = fs::relative(dir / "missing.asm");
    EXPECT_EQ(Message([&] { list.LoadFromFile(relative); }),
              u"Cannot open file \"" + Path16(dir / "missing.asm") + u"\". No such file or directory");
    EXPECT_EQ(list.Text(), u"kept");
    EXPECT_EQ(Message([&] { list.LoadFromFile(dir.path()); }),
              u"Cannot open file \"" + Path16(dir.path()) + u"\". Is a directory");
}

TEST(FileErrors, AFileHeldByAWriterCannotBeRead) {
    TempDir dir;
    WriteBytes(dir / "busy.asm", "NOP\r\n");
    LineList list;
    list.SetText(u"kept");
    {
        // The block ends this exclusive lock before the shared one below is asked for; held
        // together, the second flock would fail.
        HeldLock writer(dir / "busy.asm", LOCK_EX);
        EXPECT_EQ(Message([&] { list.LoadFromFile(dir / "busy.asm"); }).substr(0, 17), u"Cannot open file ");
        EXPECT_EQ(list.Text(), u"kept");
    }
    HeldLock reader(dir / "busy.asm", LOCK_SH);
    list.LoadFromFile(dir / "busy.asm");  // readers share
    EXPECT_EQ(list.Strings(0), u"NOP");
}

TEST(FileErrors, AFileBeingReadCannotBeReplaced) {
    TempDir dir;
    WriteBytes(dir / "open.mac", "old");
    LineList list;
    list.Add(u"new");
    HeldLock reader(dir / "open.mac", LOCK_SH);
    EXPECT_EQ(Message([&] { list.SaveToFile(dir / "open.mac"); }).substr(0, 19), u"Cannot create file ");
    EXPECT_EQ(ReadBytes(dir / "open.mac"), "old");
    EXPECT_TRUE(OnlyFileIn(dir.path(), "open.mac"));
}

TEST(FileErrors, SavingIntoAMissingFolderCreatesNothing) {
    TempDir dir;
    LineList list;
    list.Add(u"A");
    EXPECT_EQ(Message([&] { list.SaveToFile(dir / "no/such/out.mac"); }),
              u"Cannot create file \"" + Path16(dir / "no/such/out.mac") + u"\". No such file or directory");
    EXPECT_EQ(list.Text(), u"A\r\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileErrors, AFailedWriteLeavesTheOldFileAsItWas) {
    TempDir dir;
    const std::string old = "old content\r\n";
    WriteBytes(dir / "out.mac", old);
    LineList list;
    // With its CR LF the text is 200002 characters, far past the 4096-byte limit set below.
    list.Add(std::u16string(200000, u'x'));

    // Limit the size of files this process may write, so the write fails part-way.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ ends the process by default; ignored, it lets the write fail with EFBIG, whose text
    // is "File too large".
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so an unprivileged process may raise it again.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The message is kept and checked after the limit is restored, so that the test's own output
    // is not cut off by it.
    const std::u16string message = Message([&] { list.SaveToFile(dir / "out.mac"); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(message, u"Stream write error on file \"" + Path16(dir / "out.mac") + u"\". File too large");
    EXPECT_EQ(ReadBytes(dir / "out.mac"), old);
    EXPECT_TRUE(OnlyFileIn(dir.path(), "out.mac"));
}

TEST(FileErrors, ASaveReplacesTheFileALinkNamesAndKeepsItsPermissions) {
    TempDir dir;
    WriteBytes(dir / "real.mac", "old");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so lost
    // permissions would show.
    fs::permissions(dir / "real.mac", fs::perms(0640));
    // A relative target is resolved from the link's own directory, not the working directory.
    fs::create_symlink("real.mac", dir / "link.mac");
    LineList list;
    list.Add(u"new");
    list.SaveToFile(dir / "link.mac");
    // Renaming a new file over the link itself would leave a regular file here and "old" in
    // real.mac.
    EXPECT_TRUE(fs::is_symlink(dir / "link.mac"));
    EXPECT_EQ(ReadBytes(dir / "real.mac"), "new\r\n");
    EXPECT_EQ(fs::status(dir / "real.mac").permissions() & fs::perms::all, fs::perms(0640));
}

}  // namespace
}  // namespace mnemora
