// The program's version record, written into the program file as an ELF note that
// VersionModule reads back at run time. The numbers come from the build.
#include <cstdint>

#include "platform/VersionRecord.h"

namespace {

using mnemora::platform::FixedVersionInfo;
using mnemora::platform::VersionData;

constexpr std::uint32_t Half(std::uint32_t high, std::uint32_t low) { return high << 16 | (low & 0xFFFF); }

struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t dataSize;
    std::uint32_t type;
    char name[12];  // "Z80Mnemora" and its NUL, padded to four bytes
    VersionData data;
};

constexpr std::uint32_t kMS = Half(MNEMORA_VERSION_MAJOR, MNEMORA_VERSION_MINOR);
constexpr std::uint32_t kLS = Half(MNEMORA_VERSION_RELEASE, MNEMORA_VERSION_BUILD);
constexpr std::uint32_t kSpecialBuild = 0x20;
constexpr std::uint32_t kApplication = 1;
constexpr std::uint32_t kOperatingSystem = 0x4;  // 32-bit Windows, as the record has always said

// A section whose name begins with ".note" becomes an ELF note section. Other object
// formats (Mach-O, PE) name sections otherwise; there the program carries no record.
#ifdef __ELF__
[[gnu::section(".note.z80mnemora.version"), gnu::used, gnu::aligned(4)]] const VersionNote kVersionNote = {
    11,
    sizeof(VersionData),
    mnemora::platform::kVersionNoteType,
    "Z80Mnemora",
    {sizeof(VersionData), FixedVersionInfo{mnemora::platform::kFixedVersionSignature, 0x00010000, kMS, kLS, kMS, kLS,
                                           0x3F, kSpecialBuild, kOperatingSystem, kApplication, 0, 0, 0}}};
#endif

}  // namespace
