// The parts of FileReplacer that are the same on every system; opening, committing and
// discarding are in FileAccessPosix.cpp and FileAccessWindows.cpp.
#include <cerrno>

#include "platform/FileAccess.h"

namespace mnemora::platform {

FileReplacer::FileReplacer(std::filesystem::path target) : target_(std::move(target)) {}

FileReplacer::~FileReplacer() { Discard(); }

bool FileReplacer::Write(std::string_view bytes) {
    const int fd = direct_ ? targetFd_ : tempFd_;
    if (fd < 0) {
        error_ = EBADF;
        return false;
    }
    if (WriteAll(fd, bytes)) return true;
    error_ = errno;
    return false;
}

}  // namespace mnemora::platform
