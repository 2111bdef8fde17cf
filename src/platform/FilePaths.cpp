#include "platform/FilePaths.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <random>
#include <string>
#include <system_error>

namespace mnemora::platform {
namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path FollowLinks(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

fs::path FolderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

ComparedPath ComparedPathOf(const fs::path& path) {
    std::error_code ec;
    ComparedPath compared;
    compared.full = fs::absolute(path, ec).lexically_normal();
    compared.foldedName = Utf8FromPath(compared.full.filename());
    for (char& c : compared.foldedName)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    compared.file = IdentityOf(compared.full);
    compared.folder = IdentityOf(FolderOf(compared.full));
    return compared;
}

bool SameFile(const ComparedPath& a, const ComparedPath& b) {
    if ((a.file && a.file == b.file) || a.full == b.full) return true;
    // Identities do not tell it through FUSE, nor for a file still to be made.
    if (a.foldedName != b.foldedName) return false;
    const bool oneFolder = a.folder ? a.folder == b.folder : FolderOf(a.full) == FolderOf(b.full);
    return oneFolder && FolderFoldsCase(FolderOf(a.full));
}

bool SameFile(const fs::path& first, const fs::path& second) {
    return SameFile(ComparedPathOf(first), ComparedPathOf(second));
}

fs::path FreshTemporaryName(const fs::path& folder, int attempt) {
    // Differs between processes (the seed) and between calls in one (the counter).
    static const unsigned long long seed =
        (static_cast<unsigned long long>(std::random_device{}()) << 32) ^ std::random_device{}();
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long mixed =
        (now ^ seed ^ (counter.fetch_add(1) * 0x9E3779B9ull) ^ static_cast<unsigned long long>(attempt)) %
        2176782336ull;  // six base-36 digits
    char digits[8] = {};
    std::to_chars(digits, digits + 6, mixed, 36);
    return folder / (std::string(".mnemora-") + digits);
}

}  // namespace mnemora::platform
