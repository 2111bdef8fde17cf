#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The file a chain of symbolic links ends at; the path itself when it is no link.
fs::path FollowLinks(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string ErrorText(int code) {
    std::string text = std::strerror(code);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
        text.pop_back();
    return text;
}

int ReadWholeDescriptor(int fd, TextBuffer<char>& bytes) {
    struct stat st {};
    // One byte more than the file holds, so that the read which finds the end needs
    // no more room.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(bytes.size() + static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (bytes.size() == bytes.capacity()) bytes.reserve(std::max<std::size_t>(2 * bytes.capacity(), 1 << 16));
        const ssize_t got = ::read(fd, bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.grow(static_cast<std::size_t>(got));
    }
}

int ReadWholeFile(const fs::path& path, TextBuffer<char>& bytes) {
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return errno;
    return ReadWholeDescriptor(fd.get(), bytes);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

FileReplacer::FileReplacer(fs::path target) : target_(std::move(target)) {}

FileReplacer::~FileReplacer() { Discard(); }

void FileReplacer::Discard() {
    if (tempFd_ >= 0) {
        ::close(tempFd_);
        tempFd_ = -1;
    }
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    if (targetFd_ >= 0) {
        ::close(targetFd_);
        targetFd_ = -1;
    }
}

int FileReplacer::Open() {
    mode_t mode = NewFileMode();
    // Opening for writing without truncation checks that we may change the file and
    // gives a descriptor to lock; nothing is written through it. The kernel follows
    // links here as it should, also /dev/stdout and its kind.
    targetFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // The file the links end at, where the new file is renamed to; also for a link
    // to a file that does not exist yet.
    target_ = FollowLinks(target_);
    if (targetFd_ >= 0) {
        struct stat st {};
        if (::fstat(targetFd_, &st) != 0) return errno;
        if (!S_ISREG(st.st_mode)) {
            direct_ = true;  // a device or a pipe: there is nothing to replace
            return 0;
        }
        if (::flock(targetFd_, LOCK_EX | LOCK_NB) != 0) return errno;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    std::string name = target_.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string pattern = (target_.parent_path() / name).string();
    tempFd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (tempFd_ < 0) return errno;
    temp_ = pattern;
    if (::flock(tempFd_, LOCK_EX | LOCK_NB) != 0 || ::fchmod(tempFd_, mode) != 0) {
        const int code = errno;
        Discard();
        return code;
    }
    return 0;
}

bool FileReplacer::Write(std::string_view bytes) {
    const int fd = direct_ ? targetFd_ : tempFd_;
    return fd >= 0 && WriteAll(fd, bytes);
}

FileReplacer::CommitResult FileReplacer::Commit() {
    if (direct_) {
        committed_ = true;
        Discard();
        return CommitResult::Ok;
    }
    if (tempFd_ < 0) return CommitResult::WriteFailed;
    if (::fsync(tempFd_) != 0) {
        Discard();
        return CommitResult::WriteFailed;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        Discard();
        return CommitResult::RenameFailed;
    }
    committed_ = true;
    // Make the rename itself durable; a folder that cannot be synced is no failure.
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    FdGuard dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    Discard();
    return CommitResult::Ok;
}

}  // namespace mnemora::platform
