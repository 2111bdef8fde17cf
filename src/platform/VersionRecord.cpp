/*
 * Finds one ELF note through a program file's section table and hands its descriptor out as
 * version data. The size query and the copy each read the whole file again, so nothing is kept
 * between calls. A caller asks for the size, has a buffer of that size filled, then passes the
 * buffer to the query, which checks it before pointing into it.
 */
#include "platform/VersionRecord.h"

// The record is an ELF note; a system without ELF (macOS, Windows) has no record to
// read, and the program says so as for any file without one.
#if __has_include(<elf.h>)
#include <elf.h>
#define MNEMORA_READS_ELF 1
#endif

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace mnemora::platform {
namespace {

#ifdef MNEMORA_READS_ELF
std::uint32_t Align4(std::uint32_t n) { return (n + 3u) & ~3u; }

template <class T>
bool ReadAt(const std::string& file, std::uint64_t offset, T& out) {
    // Subtracting after the first test avoids offset + sizeof(T), which could wrap for a huge
    // offset taken from the file.
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

// The descriptor of our note in a block of ELF notes, or nothing.
std::optional<std::string> FindNote(const std::string& file, std::uint64_t offset, std::uint64_t size) {
    if (offset > file.size() || size > file.size() - offset) return std::nullopt;
    const std::uint64_t end = offset + size;
    while (end - offset >= 12) {
        std::uint32_t header[3];  // name size, descriptor size, type
        std::memcpy(header, file.data() + offset, sizeof header);
        const std::uint64_t name = offset + 12;
        const std::uint64_t desc = name + Align4(header[0]);
        // With offset 100, a name of 5 bytes and a descriptor of 10, name is 112, desc 120 and
        // next 132; the padding is skipped but not returned.
        const std::uint64_t next = desc + Align4(header[1]);
        // The raw sizes are compared as well because Align4 wraps near 2^32: 0xFFFFFFFE becomes 0,
        // and next alone would look in range. Keeping next within end also keeps the loop's
        // subtraction from wrapping.
        if (header[0] > end || header[1] > end || next > end) return std::nullopt;
        if (header[2] == kVersionNoteType && std::string_view(file.data() + name, header[0]) == kVersionNoteOwner)
            return file.substr(desc, header[1]);
        offset = next;
    }
    return std::nullopt;
}

template <class Ehdr, class Shdr>
std::optional<std::string> FindInSections(const std::string& file) {
    Ehdr header{};
    if (!ReadAt(file, 0, header) || header.e_shentsize != sizeof(Shdr)) return std::nullopt;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section{};
        if (!ReadAt(file, header.e_shoff + std::uint64_t{i} * sizeof(Shdr), section)) return std::nullopt;
        if (section.sh_type != SHT_NOTE) continue;
        // A section without the note, or with a malformed one, only moves the search on to the
        // next section.
        if (auto note = FindNote(file, section.sh_offset, section.sh_size)) return note;
    }
    return std::nullopt;
}

// The version data of a program file, read whole, or nothing.
std::optional<std::string> ReadVersionData(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because the identification bytes are indexed below. Fields are
    // used as copied, with no byte swapping, hence little-endian files only.
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 || file[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (file[EI_CLASS] == ELFCLASS64) return FindInSections<Elf64_Ehdr, Elf64_Shdr>(file);
    if (file[EI_CLASS] == ELFCLASS32) return FindInSections<Elf32_Ehdr, Elf32_Shdr>(file);
    return std::nullopt;
}
#else
std::optional<std::string> ReadVersionData(const std::filesystem::path&) { return std::nullopt; }
#endif

}  // namespace

std::uint32_t GetFileVersionInfoSize(const std::filesystem::path& file) {
    const auto data = ReadVersionData(file);
    // An empty descriptor gives 0 too, the same as no record.
    return data ? static_cast<std::uint32_t>(data->size()) : 0;
}

bool GetFileVersionInfo(const std::filesystem::path& file, std::uint32_t size, void* data) {
    const auto found = ReadVersionData(file);
    if (!found || found->empty()) return false;
    // Copies the smaller of the two sizes, so a short buffer gets a truncated record and a longer
    // one keeps its old tail.
    std::memcpy(data, found->data(), std::min<std::size_t>(size, found->size()));
    return true;
}

bool VerQueryValue(const void* data, std::uint32_t size, std::u16string_view block, const FixedVersionInfo** fixed) {
    if (block != u"\\" || data == nullptr || size < sizeof(VersionData)) return false;
    const auto* version = static_cast<const VersionData*>(data);
    // Length is the record's own claim: it must cover the whole structure yet stay within the
    // buffer. On success the result points into the caller's data and lives only as long as that
    // does.
    if (version->Length < sizeof(VersionData) || version->Length > size ||
        version->Fixed.Signature != kFixedVersionSignature)
        return false;
    *fixed = &version->Fixed;
    return true;
}

}  // namespace mnemora::platform
