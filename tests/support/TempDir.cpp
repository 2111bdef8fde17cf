/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with its
 * owner; the helpers move whole files as raw bytes and throw on failure.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mnemora::test {

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so `pattern` holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "mnemora-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restores owner rights a test may have taken from the folder, which remove_all needs; `ec`
    // keeps both calls from throwing in a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace mnemora::test
