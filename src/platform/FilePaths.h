// Path rules the file layer follows on every system: where a chain of symbolic links
// ends, the folder a file is in, a fresh name for a temporary file beside a target, and
// the paths that name the process's own streams.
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

// A short hidden name in `folder` that likely no file has yet (the caller creates it
// exclusively and tries again with the next attempt number): it must fit beside names
// of any length the file system allows.
std::filesystem::path FreshTemporaryName(const std::filesystem::path& folder, int attempt);

}  // namespace mnemora::platform
