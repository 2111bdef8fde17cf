#include "platform/FileAccess.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/FilePaths.h"

namespace mnemora::platform {
namespace fs = std::filesystem;

namespace {

// A Windows error as the errno of the same meaning, so that messages read as on POSIX;
// others keep their own code (and Windows's words).
int FromWindowsError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return EACCES;
        // Another program holds the file: what a lock that is taken means on POSIX.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EAGAIN;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_DIRECTORY: return EISDIR;
        default: return kWindowsErrorBase + static_cast<int>(code);
    }
}

int LastError() { return FromWindowsError(::GetLastError()); }

bool IsFolder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A handle as a C runtime descriptor, which then owns it; -1 (the handle closed) when
// the runtime has no descriptor left.
int DescriptorOf(HANDLE handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The temporary files that exist at this moment, so that Ctrl+C, Ctrl+Break and the
// closing of the console can remove them before the process ends. The handler runs on
// a thread of its own and only reads these slots.
struct TemporaryName {
    std::atomic<bool> used{false};
    std::array<wchar_t, 1024> path{};
};
TemporaryName gTemporaries[4];

BOOL WINAPI RemoveTemporaries(DWORD) {
    for (TemporaryName& name : gTemporaries)
        if (name.used.load()) ::DeleteFileW(name.path.data());
    return FALSE;  // the next handler, in the end the system's, ends the process
}

int RememberTemporary(const fs::path& path) {
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE); });
    const std::wstring& text = path.native();
    if (text.size() >= gTemporaries[0].path.size()) return -1;
    static std::mutex slots;
    std::lock_guard lock(slots);
    for (int i = 0; i < static_cast<int>(std::size(gTemporaries)); ++i) {
        if (gTemporaries[i].used.load()) continue;
        std::copy(text.begin(), text.end(), gTemporaries[i].path.begin());
        gTemporaries[i].path[text.size()] = L'\0';
        gTemporaries[i].used.store(true);
        return i;
    }
    return -1;
}

void ForgetTemporary(int& slot) {
    if (slot >= 0) gTemporaries[slot].used.store(false);
    slot = -1;
}

// What the runtime reads or writes in one call.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

}  // namespace

int StreamDescriptor(const fs::path&) { return -1; }

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
    // No access asked for: only the file's information, also of a file open elsewhere.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information);
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

// NTFS folds case unless a folder is set otherwise, which is rare; FAT and shares do.
bool FolderFoldsCase(const fs::path&) { return true; }

std::string ErrorText(int code) {
    std::string text;
    if (code >= kWindowsErrorBase) {
        wchar_t* words = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(code - kWindowsErrorBase), 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
        if (length > 0) {
            const int bytes =
                ::WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
            text.resize(static_cast<std::size_t>(std::max(bytes, 0)));
            ::WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(), bytes, nullptr, nullptr);
        } else {
            text = "Windows error " + std::to_string(code - kWindowsErrorBase);
        }
        ::LocalFree(words);
    } else {
        text = std::strerror(code);
    }
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) text.pop_back();
    return text;
}

std::size_t LargestWholeRead() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (!::GlobalMemoryStatusEx(&memory)) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(std::min(memory.ullTotalPhys, memory.ullTotalVirtual) / 4);
}

int OpenForReading(const fs::path& path, bool) {
    // Others may read too, but no one may write while this handle is open (nor may the
    // file be opened while someone writes it).
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = LastError();
        return -(error == EACCES && IsFolder(path) ? EISDIR : error);
    }
    const int fd = DescriptorOf(handle, _O_RDONLY);
    return fd >= 0 ? fd : -EMFILE;
}

int ReadSome(int fd, TextBuffer<char>& bytes, std::size_t count, bool& end) {
    count = std::min(count, kLargestCall);
    bytes.reserve(bytes.size() + count);
    const int got = ::_read(fd, bytes.data() + bytes.size(), static_cast<unsigned>(count));
    if (got < 0) return errno;
    bytes.grow(static_cast<std::size_t>(got));
    end = got == 0;
    return 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const int put = ::_write(fd, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), kLargestCall)));
        if (put < 0) return false;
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
        ::_close(tempFd_);
        tempFd_ = -1;
    }
    if (!committed_ && !temp_.empty()) ::DeleteFileW(temp_.c_str());
    ForgetTemporary(signalSlot_);
    temp_.clear();
    if (targetFd_ >= 0) {
        ::_close(targetFd_);
        targetFd_ = -1;
    }
}

int FileReplacer::Open() {
    if (IsFolder(target_)) return EISDIR;
    // An existing file is held, for writing (which checks that we may change it) and
    // shared with no other writer or reader, until it is replaced; nothing is written
    // through this handle unless the target is a device such as NUL or CON.
    const HANDLE handle = ::CreateFileW(target_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return FromWindowsError(error);
    } else {
        direct_ = ::GetFileType(handle) != FILE_TYPE_DISK;
        targetFd_ = DescriptorOf(handle, _O_WRONLY);
        if (targetFd_ < 0) return EMFILE;
    }
    if (direct_) return 0;
    target_ = FollowLinks(target_);
    return OpenTemporary();
}

int FileReplacer::OpenTemporary() {
    const fs::path folder = FolderOf(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = FreshTemporaryName(folder, attempt);
        // Others may delete it (the console handler does), never read or write it.
        const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            if (error == ERROR_ACCESS_DENIED) refusingFolder_ = folder;
            return FromWindowsError(error);
        }
        temp_ = name;
        signalSlot_ = RememberTemporary(temp_);
        tempFd_ = DescriptorOf(handle, _O_WRONLY);
        if (tempFd_ < 0) {
            Discard();
            return EMFILE;
        }
        return 0;
    }
    return EEXIST;
}

FileReplacer::CommitResult FileReplacer::Commit() {
    if (direct_) {
        committed_ = true;
        Discard();
        return CommitResult::Ok;
    }
    if (tempFd_ < 0) return CommitResult::WriteFailed;
    if (!::FlushFileBuffers(HandleOf(tempFd_))) {
        error_ = LastError();
        Discard();
        return CommitResult::WriteFailed;
    }
    ::_close(tempFd_);
    tempFd_ = -1;
    // The target's own handle goes first: ReplaceFileW opens the target itself.
    const bool exists = targetFd_ >= 0;
    if (exists) {
        ::_close(targetFd_);
        targetFd_ = -1;
    }
    // An existing file is replaced keeping its attributes and security; where that is
    // refused (some network shares, FAT), or the file is new, the temporary is moved.
    const bool replaced = exists && ::ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr,
                                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced &&
        !::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error_ = LastError();
        Discard();
        return CommitResult::RenameFailed;
    }
    committed_ = true;
    Discard();
    return CommitResult::Ok;
}

}  // namespace mnemora::platform
