// The file operations the text storage needs: a whole-file read that others may share
// but no writer may interrupt, and a replacement of a file that never leaves it
// half-written. Files are C runtime descriptors on every system. On POSIX the sharing
// rules are advisory locks (flock): a reader holds a shared lock, a writer an exclusive
// one, and neither waits for the other. On Windows they are share modes: a reader lets
// others read, a writer lets no one else in; either finds the other's file "in use".
// Error codes are errno values; on Windows, a Windows error without an errno of the
// same meaning is kWindowsErrorBase plus its code.
#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/TextBuffer.h"

namespace mnemora::platform {

// The operating system's description of an error code, without trailing blanks and
// full stops, ready to stand inside a sentence of our own.
std::string ErrorText(int code);
constexpr int kWindowsErrorBase = 0x10000;

// Opens a file for reading (a shared lock, no folder). Returns the descriptor, or minus
// the error code. Without `mayWait` the open itself never blocks (a FIFO without a
// writer would), and reads from a descriptor that is no regular file may not wait either.
int OpenForReading(const std::filesystem::path& path, bool mayWait = true);

// The most bytes one text read whole may take: a quarter of the machine's memory or of
// the address space the process may use, whichever is less, since a text takes a few
// times its size while it is decoded.
std::size_t LargestWholeRead();

// Appends at most `count` bytes read from a descriptor. Returns 0 or an error code;
// `end` is set when the descriptor has no more.
int ReadSome(int fd, TextBuffer<char>& bytes, std::size_t count, bool& end);

// Writes all bytes to a descriptor, retrying short writes. Returns false on failure.
bool WriteAll(int fd, std::string_view bytes);

// What tells a file from every other while it exists: its device and its number there
// (on Windows the volume's serial number and the file's index). Links and hard links
// to one file give one identity; so may names of it in another letter case, but not
// through FUSE.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file a path names, links followed; nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Whether a folder tells names apart by letter case or folds it ("Prog.Mac" and
// "prog.mac" one file), as FAT, exFAT and SMB shares do, and folders of file systems that
// fold case per folder. Told by a name of the folder looked up in the other case, which
// holds also through FUSE, where the two names may give different inode numbers; failing
// that, by the kind of file system. Always true on Windows.
bool FolderFoldsCase(const std::filesystem::path& folder);

#ifndef _WIN32
// What a program sets up before it opens a file: descriptors 0 to 2 that are closed are
// opened on /dev/null, so that no file opened later takes their place (and diagnostics
// written to "standard error" into it); SIGPIPE and SIGXFSZ are ignored, so that a pipe
// closed by its reader and the file size limit (ulimit -f) are write errors, EPIPE and
// EFBIG, reported as such, rather than the end of the process in mid-write.
void PrepareStandardDescriptors();
#endif

// Replaces a file atomically: the content goes to an unnamed temporary file in the
// target's folder (a short hidden name where the file system has no unnamed files, and
// on Windows), which is flushed to disk, named and renamed over the target. Until
// Commit succeeds the target is exactly as it was, and a replacer destroyed without a
// successful Commit leaves nothing behind; so does SIGINT, SIGTERM or SIGHUP while it
// writes (on Windows Ctrl+C, Ctrl+Break and closing the console).
// A symbolic link is followed (the file it names is replaced, the link stays). An
// existing file keeps its permission bits, less set-user-ID and set-group-ID, and its
// owner and group where the process may set them; a file system that keeps no
// permissions (FAT through FUSE) refuses both, which loses nothing. A target that is
// no regular file (/dev/null, a pipe, a FIFO, a terminal) is written directly and
// blocking, and /dev/stdout, /dev/stderr and /dev/fd/N are the descriptors they name. On Windows an
// existing file keeps its attributes and security (ReplaceFileW).
class FileReplacer {
public:
    explicit FileReplacer(std::filesystem::path target);
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Locks the target (when it exists) and creates the temporary file. Returns 0 or
    // the error code that keeps the file from being created.
    int Open();
    // Appends bytes. False when they could not all be written; `Error()` says why.
    bool Write(std::string_view bytes);

    enum class CommitResult { Ok, WriteFailed, RenameFailed };
    // Flushes and renames. On failure `Error()` holds the code.
    CommitResult Commit();
    int Error() const { return error_; }
    // The folder that refused the temporary file for want of permission, when Open
    // failed so; empty otherwise. The target itself may well be writable.
    const std::filesystem::path& RefusingFolder() const { return refusingFolder_; }

private:
#ifdef _WIN32
    int OpenTemporary();
#else
    int OpenTemporary(mode_t mode, const struct stat* old);
#endif
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temp_;  // the temporary file's name, once it has one
    std::filesystem::path refusingFolder_;
    int targetFd_ = -1;
    int tempFd_ = -1;
    int error_ = 0;
    int signalSlot_ = -1;
    bool committed_ = false;
    bool direct_ = false;
};

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names, or
// -1 for any other path (always on Windows, where such paths name nothing).
int StreamDescriptor(const std::filesystem::path& path);

}  // namespace mnemora::platform
