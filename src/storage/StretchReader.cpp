#include "storage/StretchReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "platform/FileAccess.h"
#include "storage/FileError.h"
#include "storage/TextRules.h"

namespace mnemora {

namespace {

// The size of a regular file; nothing for anything else.
std::optional<std::size_t> RegularFileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::size_t>(st.st_size);
}

}  // namespace

StretchReader::StretchReader(const std::filesystem::path& path, ReadFrom from)
    : ownsFd_(true), path_(path), name_(u"file \"" + DisplayPath(path) + u"\"") {
    fd_ = platform::OpenForReading(path, from == ReadFrom::AnyFile);
    if (fd_ < 0) throw FileError::CannotOpen(path, -fd_);
    const std::optional<std::size_t> size = RegularFileSize(fd_);
    if (from == ReadFrom::RegularFileOnly && !size) {
        ::close(fd_);
        throw FileError::NotRegularFile(path);
    }
    expected_ = size.value_or(0);
    regular_ = size.has_value();
}

StretchReader::StretchReader(int fd, std::u16string name) : fd_(fd), name_(std::move(name)) {
    const std::optional<std::size_t> size = RegularFileSize(fd);
    expected_ = size.value_or(0);
    regular_ = size.has_value();
}

StretchReader::~StretchReader() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

void StretchReader::Fill() {
    const std::size_t before = pending_.size();
    if (const int error = platform::ReadSome(fd_, pending_, stretchBytes_, end_)) {
        if (!path_.empty()) throw FileError::CannotOpen(path_, error);
        throw FileError(u"Cannot read " + name_ + u". " + FromUtf8Lenient(platform::ErrorText(error)));
    }
    read_ += pending_.size() - before;
    if (end_ && read_ < expected_) throw FileError::Shortened(name_);
    // Three bytes tell the encoding: the longest byte-order mark.
    if (!encodingKnown_ && (pending_.size() >= 3 || end_)) {
        const EncodingMark detected = DetectEncoding(pending_.view());
        encoding_ = detected.encoding;
        mark_ = detected.mark;
        scanned_ = mark_.size();
        encodingKnown_ = true;
    }
    if (encodingKnown_) CutAtNul();
}

// The text ends at its first NUL: nothing after it is read.
void StretchReader::CutAtNul() {
    const std::size_t unit = UnitSize();
    const std::string_view bytes = pending_.view();
    std::size_t at = scanned_;
    if (unit == 1) {
        const void* nul = std::memchr(bytes.data() + at, 0, bytes.size() - at);
        at = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()) : bytes.size();
    } else {
        while (at + 1 < bytes.size() && (bytes[at] != 0 || bytes[at + 1] != 0)) at += 2;
        if (at + 1 >= bytes.size()) at = bytes.size();
    }
    if (at < bytes.size()) {
        nulOffset_ = consumed_ + at;
        pending_.shrink(at);
        end_ = true;
    }
    scanned_ = unit == 1 ? pending_.size() : pending_.size() & ~std::size_t{1};
}

std::size_t StretchReader::CompleteLines() {
    const std::string_view bytes = pending_.view();
    if (end_) return bytes.size();
    // The last line end but one byte (or unit): a CR at the very end may be the first
    // half of a CR LF.
    const std::size_t unit = UnitSize();
    // Bytes searched before hold no line end, or they would have been handed out.
    const std::size_t begin = std::max(consumed_ == 0 ? mark_.size() : 0, searched_);
    std::size_t at = begin + (bytes.size() - begin) / unit * unit;
    searched_ = at < begin + unit ? begin : at - unit;
    if (at < begin + 2 * unit) return 0;
    // The code unit at byte `i`, when it is a CR or LF.
    auto lineEndAt = [&](std::size_t i) -> char {
        const bool bigEndian = encoding_ == FileEncoding::Utf16BE;
        const char low = bytes[bigEndian ? i + 1 : i];
        if (unit == 2 && bytes[bigEndian ? i : i + 1] != 0) return 0;
        return low == '\n' || low == '\r' ? low : 0;
    };
    for (at -= 2 * unit; at + unit > begin; at -= unit) {
        if (const char end = lineEndAt(at))
            return end == '\r' && lineEndAt(at + unit) == '\n' ? at + 2 * unit : at + unit;
        if (at < unit) break;
    }
    return 0;
}

void StretchReader::ReadWhole(LineList& list) {
    const std::size_t limit = platform::LargestWholeRead();
    if (expected_ > limit) throw std::bad_alloc();
    pending_.reserve(expected_ + 1);
    while (!end_) {
        Fill();
        if (pending_.size() > limit) throw std::bad_alloc();
    }
    list.LoadFromBytes(std::move(pending_), name_);
    pending_.clear();
}

bool StretchReader::Next(LineList& stretch) {
    std::size_t cut = 0;
    while (!end_ && (!encodingKnown_ || (cut = CompleteLines()) == 0)) Fill();
    if (end_) cut = pending_.size();
    if (cut == 0 || cut == (consumed_ == 0 ? mark_.size() : 0)) {
        consumed_ += cut;
        pending_.clear();
        stretch.Clear();
        return false;
    }
    // A stretch is decoded in the file's encoding, its mark left out: bytes at the start
    // of a later line that look like a mark are text. The stretch takes the bytes where
    // they were read; the few after its last line begin the next.
    const std::size_t skip = consumed_ == 0 ? mark_.size() : 0;
    TextBuffer<char> bytes;
    bytes.append(pending_.view().substr(cut));
    bytes.swap(pending_);
    bytes.shrink(cut);
    if (skip != 0) {
        std::memmove(bytes.data(), bytes.data() + skip, cut - skip);
        bytes.shrink(cut - skip);
    }
    stretch.LoadFromBytes(std::move(bytes), name_, consumed_ + skip, encoding_);
    const std::size_t rest = pending_.size();
    scanned_ = rest - rest % UnitSize();
    searched_ = 0;
    consumed_ += cut;
    return true;
}

}  // namespace mnemora
