// Writes lists to a file by the program's rules (Windows-1252, CR LF), a piece at a
// time: the pieces go to a temporary file that replaces the target only at Commit, so
// until then the old file stays as it was, and a writer destroyed without Commit leaves
// nothing behind. Standard output is written directly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/FileAccess.h"
#include "storage/LineList.h"

namespace mnemora {

class TextFileWriter {
public:
    // Opens the temporary file beside `path`. Throws FileError.
    explicit TextFileWriter(const std::filesystem::path& path);
    // Writes to standard output.
    TextFileWriter();

    // Appends the list's lines as a saved file holds them. Throws FileError.
    void Write(const LineList& lines);
    // Puts the file in place. Throws FileError.
    void Commit();

private:
    std::filesystem::path path_;
    std::optional<platform::FileReplacer> file_;
};

}  // namespace mnemora
