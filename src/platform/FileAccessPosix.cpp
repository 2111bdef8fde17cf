#include "platform/FileAccess.h"
#include "platform/FilePaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <system_error>

namespace mnemora::platform {
namespace fs = std::filesystem;

namespace {

// Closes a descriptor on every path out of a function.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// fsync, or on systems where fsync leaves the data in the drive's cache (macOS) the
// call that empties that cache too.
bool FlushToDisk(int fd) {
#ifdef F_FULLFSYNC
    if (::fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
    return ::fsync(fd) == 0;
}

// Gives an unnamed file (O_TMPFILE) a name; only reached where such files exist.
bool NameUnnamedFile([[maybe_unused]] int fd, [[maybe_unused]] const fs::path& name) {
#ifdef O_TMPFILE
#ifdef AT_EMPTY_PATH
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
#endif
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
#else
    errno = ENOTSUP;
    return false;
#endif
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The names of the temporary files that exist at this moment, so that SIGINT, SIGTERM
// and SIGHUP can remove them before the process ends. The handler only reads these
// slots and calls unlink, both safe in a signal handler.
struct TemporaryName {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
TemporaryName gTemporaries[4];
struct sigaction gPreviousActions[std::size(kEndingSignals)];

extern "C" void RemoveTemporariesThenEnd(int signal) {
    for (TemporaryName& name : gTemporaries)
        if (name.used.load()) ::unlink(name.path);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == signal) ::sigaction(signal, &gPreviousActions[i], nullptr);
    ::raise(signal);
}

// Remembers a temporary file's name; returns its slot, or -1 when none is free (the
// file is then only removed on the ordinary paths).
int RememberTemporary(const fs::path& path) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            struct sigaction previous {};
            ::sigaction(kEndingSignals[i], nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) continue;  // nohup and the like: stays ignored
            gPreviousActions[i] = previous;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesThenEnd;
            sigemptyset(&action.sa_mask);
            ::sigaction(kEndingSignals[i], &action, nullptr);
        }
    });
    const std::string text = path.string();
    if (text.size() >= PATH_MAX) return -1;
    static std::mutex slots;
    std::lock_guard lock(slots);
    for (int i = 0; i < static_cast<int>(std::size(gTemporaries)); ++i) {
        if (gTemporaries[i].used.load()) continue;
        std::memcpy(gTemporaries[i].path, text.c_str(), text.size() + 1);
        gTemporaries[i].used.store(true);
        return i;
    }
    return -1;
}

void ForgetTemporary(int& slot) {
    if (slot >= 0) gTemporaries[slot].used.store(false);
    slot = -1;
}

std::string SwapCase(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The kinds of file system that fold case, where the folder holds no name to try.
bool FileSystemFoldsCase([[maybe_unused]] const fs::path& folder) {
#ifdef __linux__
    struct statfs kind {};
    if (::statfs(folder.c_str(), &kind) == 0) {
        switch (static_cast<unsigned long>(kind.f_type)) {
            case 0x4d44:      // FAT (msdos, vfat)
            case 0x2011BAB0:  // exFAT
            case 0x517B:      // SMB
            case 0xFF534D42:  // CIFS
            case 0xFE534D42:  // SMB2
                return true;
            default: break;
        }
    }
#ifdef FS_CASEFOLD_FL
    // ext4 and f2fs fold case in the folders that carry this flag.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        int flags = 0;
        const bool folds = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
        ::close(fd);
        if (folds) return true;
    }
#endif
#endif
#ifdef _PC_CASE_SENSITIVE
    if (::pathconf(folder.c_str(), _PC_CASE_SENSITIVE) == 0) return true;
#endif
    return false;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool FolderFoldsCase(const fs::path& folder) {
    // A folder that lists a name with a letter, and finds that name in the other case
    // although it lists no such name, folds case; one that lists both, or does not find
    // it, does not.
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::set<std::string> names;
        std::string probe;
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace(entry->d_name);
            if (probe.empty() && SwapCase(entry->d_name) != entry->d_name) probe = entry->d_name;
        }
        ::closedir(dir);
        if (!probe.empty()) {
            const std::string other = SwapCase(probe);
            struct stat st {};
            return names.count(other) == 0 && ::lstat((folder / other).c_str(), &st) == 0;
        }
    }
    return FileSystemFoldsCase(folder);
}

void PrepareStandardDescriptors() {
    // open() takes the lowest free descriptor: the closed one, the lower ones being open.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

int StreamDescriptor(const fs::path& path) {
    const std::string text = path.lexically_normal().string();
    if (text == "/dev/stdout") return STDOUT_FILENO;
    if (text == "/dev/stderr") return STDERR_FILENO;
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (text.compare(0, prefix.size(), prefix) != 0) continue;
        int fd = -1;
        const char* digits = text.c_str() + prefix.size();
        const char* end = text.c_str() + text.size();
        const auto [stop, error] = std::from_chars(digits, end, fd);
        if (error == std::errc() && stop == end && digits != end) return fd;
    }
    return -1;
}

std::string ErrorText(int code) {
    std::string text = std::strerror(code);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) text.pop_back();
    return text;
}

std::size_t LargestWholeRead() {
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) limit = static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(pageSize);
    struct rlimit space {};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
        limit = std::min<std::size_t>(limit, space.rlim_cur / 4);
    return limit;
}

int OpenForReading(const fs::path& path, bool mayWait) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (mayWait ? 0 : O_NONBLOCK));
    if (fd < 0) return -errno;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        error = errno;
    if (error == 0) return fd;
    ::close(fd);
    return -error;
}

int ReadSome(int fd, TextBuffer<char>& bytes, std::size_t count, bool& end) {
    bytes.reserve(bytes.size() + count);
    for (;;) {
        const ssize_t got = ::read(fd, bytes.data() + bytes.size(), count);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        bytes.grow(static_cast<std::size_t>(got));
        end = got == 0;
        return 0;
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

void FileReplacer::Discard() {
    if (tempFd_ >= 0) {
        ::close(tempFd_);
        tempFd_ = -1;
    }
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    ForgetTemporary(signalSlot_);
    temp_.clear();
    if (targetFd_ >= 0) {
        ::close(targetFd_);
        targetFd_ = -1;
    }
}

int FileReplacer::Open() {
    // A stream the process already holds: written where it stands (appended to, when
    // the shell opened it so), never replaced.
    if (const int stream = StreamDescriptor(target_); stream >= 0) {
        targetFd_ = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
        if (targetFd_ < 0) return errno;
        direct_ = true;
    } else {
        struct stat old {};
        if (::stat(target_.c_str(), &old) != 0) {
            if (errno != ENOENT) return errno;
        } else if (S_ISDIR(old.st_mode)) {
            return EISDIR;
        } else {
            // Opening for writing without truncation checks that we may change the file
            // and gives a descriptor to lock; nothing is written through it unless the
            // target is a device or a pipe. A FIFO waits here for its reader.
            targetFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (targetFd_ < 0) return errno;
            if (!S_ISREG(old.st_mode)) {
                direct_ = true;
            } else if (::flock(targetFd_, LOCK_EX | LOCK_NB) != 0) {
                return errno;
            }
        }
        if (!direct_) {
            // The file the links end at, where the new file goes; also for a link to a
            // file that does not exist yet.
            target_ = FollowLinks(target_);
            const bool exists = targetFd_ >= 0;
            return OpenTemporary(exists ? old.st_mode & 0777 : NewFileMode(), exists ? &old : nullptr);
        }
    }
    // Outputs written directly are written whole: a descriptor inherited non-blocking
    // would cut the output at the first full pipe.
    const int flags = ::fcntl(targetFd_, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(targetFd_, F_SETFL, flags & ~O_NONBLOCK);
    return 0;
}

int FileReplacer::OpenTemporary(mode_t mode, const struct stat* old) {
    const fs::path folder = FolderOf(target_);
#ifdef O_TMPFILE
    // An unnamed file is named at the end through /proc/self/fd (or, for root, its
    // descriptor); without /proc a process that is not root could not name it.
    const bool canName = ::geteuid() == 0 || ::access("/proc/self/fd", X_OK) == 0;
    if (canName) tempFd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    // Systems without unnamed files (macOS, the BSDs) always take the named way.
    const bool canName = false;
#endif
    if (!canName || (tempFd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
        // No unnamed files here: a named one, removed on every way out.
        for (int attempt = 0; attempt < 100 && tempFd_ < 0; ++attempt) {
            const fs::path name = FreshTemporaryName(folder, attempt);
            tempFd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
            if (tempFd_ >= 0) {
                temp_ = name;
                signalSlot_ = RememberTemporary(temp_);
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    if (tempFd_ < 0) {
        const int code = errno;
        if (code == EACCES || code == EPERM) refusingFolder_ = folder;
        return code;
    }
    // The replacement belongs to whoever owned the old file, as far as the process may
    // say so, and never carries set-user-ID or set-group-ID bits.
    if (old != nullptr && ::fchown(tempFd_, old->st_uid, old->st_gid) != 0) {
        // Not allowed to give it to the owner: the group at least, if the process may;
        // failing that too, the file stays the process's own, which loses nothing.
        const int groupOnly = ::fchown(tempFd_, static_cast<uid_t>(-1), old->st_gid);
        static_cast<void>(groupOnly);
    }
    // Refused only where the file system keeps no permissions of its own files (FAT
    // through FUSE says ENOSYS): the file then has what that file system gives every file.
    const int modeSet = ::fchmod(tempFd_, mode & 0777);
    static_cast<void>(modeSet);
    return 0;
}

FileReplacer::CommitResult FileReplacer::Commit() {
    if (direct_) {
        committed_ = true;
        Discard();
        return CommitResult::Ok;
    }
    if (tempFd_ < 0) return CommitResult::WriteFailed;
    if (!FlushToDisk(tempFd_)) {
        error_ = errno;
        Discard();
        return CommitResult::WriteFailed;
    }
    // An unnamed file gets a short hidden name first: link(2) never replaces a file,
    // rename(2) does, atomically.
    if (temp_.empty()) {
        const fs::path folder = FolderOf(target_);
        for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
            const fs::path name = FreshTemporaryName(folder, attempt);
            signalSlot_ = RememberTemporary(name);
            if (NameUnnamedFile(tempFd_, name)) {
                temp_ = name;
                break;
            }
            const int code = errno;
            ForgetTemporary(signalSlot_);
            if (code != EEXIST) {
                error_ = code;
                Discard();
                return CommitResult::RenameFailed;
            }
        }
        if (temp_.empty()) {
            error_ = EEXIST;
            Discard();
            return CommitResult::RenameFailed;
        }
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        Discard();
        return CommitResult::RenameFailed;
    }
    committed_ = true;
    // Make the rename itself durable; a folder that cannot be synced is no failure.
    FdGuard dir(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    Discard();
    return CommitResult::Ok;
}

}  // namespace mnemora::platform
