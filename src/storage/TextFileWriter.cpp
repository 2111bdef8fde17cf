/*
 * Sends encoded lists to a platform::FileReplacer or, when file_ is empty, to standard output.
 * Both ways take their pieces from LineList::WriteEncoded and turn a refused piece into a
 * FileError. For a file, Commit() must follow the last Write(), or the target is not replaced.
 */
#include "storage/TextFileWriter.h"

#include <unistd.h>

#include <cerrno>

#include "storage/FileError.h"

namespace mnemora {

TextFileWriter::TextFileWriter(const std::filesystem::path& path) : path_(path) {
    file_.emplace(path);
    // Open() returns 0 on success; after a failure, a non-empty RefusingFolder() selects the
    // message that names that folder.
    if (const int error = file_->Open())
        throw file_->RefusingFolder().empty() ? FileError::CannotCreate(path, error)
                                              : FileError::CannotCreateIn(path, file_->RefusingFolder(), error);
}

TextFileWriter::TextFileWriter() = default;

void TextFileWriter::Write(const LineList& lines) {
    if (!file_) {
        int error = 0;
        if (!lines.WriteEncoded([&error](std::string_view piece) {
                if (platform::WriteAll(STDOUT_FILENO, piece)) return true;
                // Saved at once, since a later call could change errno before the error is thrown.
                error = errno;
                return false;
            }))
            throw FileError::StreamWriteOn(u"standard output", error);
        return;
    }
    if (!lines.WriteEncoded([this](std::string_view piece) { return file_->Write(piece); }))
        throw FileError::StreamWrite(path_, file_->Error());
}

void TextFileWriter::Commit() {
    if (!file_) return;
    switch (file_->Commit()) {
        case platform::FileReplacer::CommitResult::Ok: return;
        case platform::FileReplacer::CommitResult::WriteFailed: throw FileError::StreamWrite(path_, file_->Error());
        case platform::FileReplacer::CommitResult::RenameFailed: throw FileError::CannotCreate(path_, file_->Error());
    }
}

}  // namespace mnemora
