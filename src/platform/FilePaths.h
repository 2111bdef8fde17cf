// Path rules the file layer follows on every system: where a chain of symbolic links
// ends, the folder a file is in, whether two paths name one file, a fresh name for a
// temporary file beside a target, and the paths that name the process's own streams.
#pragma once

#include <filesystem>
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

// Two paths name the same file: the same file on disk (through links, "..", hard links,
// a name in another letter case where the file system ignores it), or the same absolute
// path for files that do not exist yet. A program checks this before it writes a file
// that must not replace one it reads.
bool SameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// A short hidden name in `folder` that likely no file has yet (the caller creates it
// exclusively and tries again with the next attempt number): it must fit beside names
// of any length the file system allows.
std::filesystem::path FreshTemporaryName(const std::filesystem::path& folder, int attempt);

}  // namespace mnemora::platform
