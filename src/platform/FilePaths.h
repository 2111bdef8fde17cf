// Path rules the file layer follows on every system: where a chain of symbolic links
// ends, the folder a file is in, whether two paths name one file, a fresh name for a
// temporary file beside a target, and the paths that name the process's own streams.
#pragma once

#include "platform/FileAccess.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mnemora::platform {

// A path from UTF-8 text and back. A plain std::string is read in the ANSI code page on
// Windows, which would garble every name outside it; on POSIX both are the bytes as
// they are.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The file a chain of symbolic links ends at; the path itself when it is no link.
std::filesystem::path FollowLinks(std::filesystem::path path);

// The folder that holds `target`: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& target);

// A path as SameFile compares it, looked up once, so that many paths are compared
// with each other without asking the file system again (but whether a folder folds
// letter case, where that decides).
struct ComparedPath {
    std::filesystem::path full;  // absolute, without "." and ".."
    std::string foldedName;      // its last part, ASCII letters in lower case
    std::optional<FileIdentity> file;
    std::optional<FileIdentity> folder;
};
ComparedPath ComparedPathOf(const std::filesystem::path& path);

// Whether two paths name one file: the same file through links, "..", hard links, or a
// name in another letter case in a folder that folds case; for a file that does not
// exist yet, the same name in the same folder, letter case aside where the folder folds
// it (FAT, exFAT, SMB; Windows).
bool SameFile(const ComparedPath& first, const ComparedPath& second);
bool SameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// A short hidden name in `folder` that likely no file has yet (the caller creates it
// exclusively and tries again with the next attempt number): it must fit beside names
// of any length the file system allows.
std::filesystem::path FreshTemporaryName(const std::filesystem::path& folder, int attempt);

}  // namespace mnemora::platform
