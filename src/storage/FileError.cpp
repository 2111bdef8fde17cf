#include "storage/FileError.h"

#include "platform/FileAccess.h"
#include "platform/FilePaths.h"
#include "storage/TextRules.h"

namespace mnemora {

FileError::FileError(std::u16string message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}

std::u16string DisplayPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    return FromUtf8Lenient(platform::Utf8FromPath(full.lexically_normal()));
}

namespace {
FileError WithReason(std::u16string_view lead, const std::filesystem::path& path, int errorCode) {
    return FileError(std::u16string(lead) + DisplayPath(path) + u"\". " +
                     FromUtf8Lenient(platform::ErrorText(errorCode)));
}
}  // namespace

FileError FileError::CannotOpen(const std::filesystem::path& path, int errorCode) {
    return WithReason(u"Cannot open file \"", path, errorCode);
}

FileError FileError::CannotCreate(const std::filesystem::path& path, int errorCode) {
    return WithReason(u"Cannot create file \"", path, errorCode);
}

FileError FileError::CannotCreateIn(const std::filesystem::path& path, const std::filesystem::path& folder,
                                    int errorCode) {
    return FileError(u"Cannot create file \"" + DisplayPath(path) + u"\". " +
                     FromUtf8Lenient(platform::ErrorText(errorCode)) + u" for its folder \"" + DisplayPath(folder) +
                     u"\", where the new file is made");
}

FileError FileError::StreamWrite(const std::filesystem::path& path, int errorCode) {
    return WithReason(u"Stream write error on file \"", path, errorCode);
}

FileError FileError::StreamWriteOn(std::u16string_view streamName, int errorCode) {
    return FileError(u"Stream write error on " + std::u16string(streamName) + u". " +
                     FromUtf8Lenient(platform::ErrorText(errorCode)));
}

FileError FileError::CannotDecode(std::u16string_view name, std::size_t offset, bool utf16) {
    std::u16string message = u"Cannot decode ";
    message.append(name).append(utf16 ? u": an odd last byte of UTF-16 at byte " : u": ill-formed UTF-8 at byte ");
    for (char digit : std::to_string(offset)) message.push_back(static_cast<char16_t>(digit));
    return FileError(std::move(message));
}
FileError FileError::NotRegularFile(const std::filesystem::path& path) {
    return FileError(u"Cannot open file \"" + DisplayPath(path) + u"\". It is not a regular file");
}

FileError FileError::Shortened(std::u16string_view name) {
    return FileError(u"Cannot read " + std::u16string(name) + u": it was made shorter while it was read");
}

FileError FileError::NotEnoughMemory(std::u16string_view name) {
    return FileError(std::u16string(name) + u": not enough memory to translate it; nothing was written");
}

FileError FileError::MemoCapacity() { return FileError(u"Text exceeds memo capacity"); }
FileError FileError::CannotInsertLine() { return FileError(u"Unable to insert a line"); }

}  // namespace mnemora
