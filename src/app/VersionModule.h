// The program's version, read once per run from the version record in the program's
// own file, as texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mnemora {

enum VersionTextKind : std::uint8_t {
    vtMajorMinor = 0,   // 1.5
    vtDisplay = 1,      // 1.5.5 (build 363)
    vtBuild = 2,        // 363
    vtFull = 3,         // 1.5.5.363
    vtMajor = 4,        // 1
    vtMinor = 5,        // 5
    vtRelease = 6,      // 5
    vtBuildNumber = 7,  // 363
};

// Reads the version data of the program file, once; a failed read is not repeated.
void LoadVersionInfo();
// The version as the kind asks, or "Undefined" (no record, a damaged one, kind above 7).
std::u16string GetVersionText(std::uint8_t kind);
std::u16string GetDisplayVersion();
// Releases the data; the next request reads the file again.
void FreeVersionInfo();

// The program file whose record is read: by default this program's own file. Setting
// it releases what was read.
void SetVersionProgramFile(const std::filesystem::path& file);
// How often a program file has been examined, for those who check it happens once.
int VersionFileExaminations();

}  // namespace mnemora
