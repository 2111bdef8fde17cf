// The one error the program raises: a file operation that failed, carrying the
// message the user sees. Nothing in the program catches it but the top level (the
// GUI's event loop, the command line's main).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace mnemora {

class FileError : public std::runtime_error {
public:
    explicit FileError(std::u16string message);
    const std::u16string& Message() const { return message_; }

    // "Cannot open file "PATH". REASON" for a file that cannot be read.
    static FileError CannotOpen(const std::filesystem::path& path, int errorCode);
    // "Cannot create file "PATH". REASON" for a file that cannot be written.
    static FileError CannotCreate(const std::filesystem::path& path, int errorCode);
    // "Cannot create file "PATH". REASON for its folder "FOLDER", where the new file is
    // made": the folder refused the new file, whether or not the old one is writable.
    static FileError CannotCreateIn(const std::filesystem::path& path, const std::filesystem::path& folder,
                                    int errorCode);
    // "Stream write error on file "PATH". REASON": fewer bytes written than given.
    static FileError StreamWrite(const std::filesystem::path& path, int errorCode);
    // The same for a stream that has no path, such as standard output.
    static FileError StreamWriteOn(std::u16string_view streamName, int errorCode);
    // "Cannot decode file "PATH": ill-formed UTF-8 at byte N", or for UTF-16 "an odd
    // last byte of UTF-16 at byte N".
    static FileError CannotDecode(std::u16string_view name, std::size_t offset, bool utf16 = false);
    // "Cannot open file "PATH". It is not a regular file": a FIFO, a device or a socket
    // where only a file will do.
    static FileError NotRegularFile(const std::filesystem::path& path);
    // "Cannot read NAME: it was made shorter while it was read": the end came before the
    // size the file had when it was opened.
    static FileError Shortened(std::u16string_view name);
    // "NAME: not enough memory to translate it; nothing was written".
    static FileError NotEnoughMemory(std::u16string_view name);
    static FileError MemoCapacity();
    static FileError CannotInsertLine();

private:
    std::u16string message_;
};

// The path as the user should see it in a message: absolute, without "." and "..".
std::u16string DisplayPath(const std::filesystem::path& path);

}  // namespace mnemora
