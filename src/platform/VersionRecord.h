// The version record of a program file. Windows keeps it as a resource and reads it
// with GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW; here the
// record is an ELF note (owner "Z80Mnemora", type 1) that the build writes into the
// program, and these functions offer what those three offer.
//
// The version data is a 32-bit length followed by the fixed part below; numbers are
// little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace mnemora::platform {

// The fixed part of the version data. A version is two 32-bit halves: the most
// significant holds major and minor, the least significant release and build.
struct FixedVersionInfo {
    std::uint32_t Signature;  // kFixedVersionSignature
    std::uint32_t StructVersion;
    std::uint32_t FileVersionMS;
    std::uint32_t FileVersionLS;
    std::uint32_t ProductVersionMS;
    std::uint32_t ProductVersionLS;
    std::uint32_t FileFlagsMask;
    std::uint32_t FileFlags;
    std::uint32_t FileOS;
    std::uint32_t FileType;
    std::uint32_t FileSubtype;
    std::uint32_t FileDateMS;
    std::uint32_t FileDateLS;
};

constexpr std::uint32_t kFixedVersionSignature = 0xFEEF04BD;
constexpr std::string_view kVersionNoteOwner{"Z80Mnemora", 11};  // with its NUL, as ELF notes store it
constexpr std::uint32_t kVersionNoteType = 1;

// The version data as it stands in the note.
struct VersionData {
    std::uint32_t Length;  // of the whole version data, this field included
    FixedVersionInfo Fixed;
};

// Size in bytes of the file's version data; 0 when the file has none or cannot be read.
std::uint32_t GetFileVersionInfoSize(const std::filesystem::path& file);

// Copies at most `size` bytes of the version data into `data`; false on failure.
bool GetFileVersionInfo(const std::filesystem::path& file, std::uint32_t size, void* data);

// Finds the fixed part in version data: only the root block "\" is known. False when
// the data holds no valid fixed part.
bool VerQueryValue(const void* data, std::uint32_t size, std::u16string_view block, const FixedVersionInfo** fixed);

}  // namespace mnemora::platform
