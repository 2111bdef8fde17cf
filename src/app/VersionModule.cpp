#include "app/VersionModule.h"

#include <string>
#include <vector>

#include "platform/VersionRecord.h"

namespace mnemora {
namespace {

bool VersionInfoLoaded = false;
bool VersionInfoAvailable = false;
std::vector<std::uint8_t> VersionInfoBuffer;
std::filesystem::path ProgramFile;
int Examinations = 0;

std::filesystem::path OwnProgramFile() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::u16string Number(std::uint32_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

}  // namespace

void LoadVersionInfo() {
    if (VersionInfoLoaded) return;
    VersionInfoAvailable = false;
    if (ProgramFile.empty()) ProgramFile = OwnProgramFile();
    ++Examinations;
    const std::uint32_t size = platform::GetFileVersionInfoSize(ProgramFile);
    VersionInfoBuffer.assign(size, 0);
    const bool success = size > 0 && platform::GetFileVersionInfo(ProgramFile, size, VersionInfoBuffer.data());
    VersionInfoAvailable = success;
    VersionInfoLoaded = true;
}

std::u16string GetVersionText(std::uint8_t kind) {
    const std::u16string undefined = u"Undefined";
    if (!VersionInfoLoaded) LoadVersionInfo();
    if (!VersionInfoAvailable) return undefined;
    const platform::FixedVersionInfo* fixed = nullptr;
    if (!platform::VerQueryValue(VersionInfoBuffer.data(), static_cast<std::uint32_t>(VersionInfoBuffer.size()), u"\\",
                                 &fixed))
        return undefined;
    const std::u16string major = Number(fixed->FileVersionMS >> 16);
    const std::u16string minor = Number(fixed->FileVersionMS & 0xFFFF);
    const std::u16string release = Number(fixed->FileVersionLS >> 16);
    const std::u16string build = Number(fixed->FileVersionLS & 0xFFFF);
    switch (kind) {
        case vtMajorMinor: return major + u"." + minor;
        case vtDisplay: return major + u"." + minor + u"." + release + u" (build " + build + u")";
        case vtBuild:
        case vtBuildNumber: return build;
        case vtFull: return major + u"." + minor + u"." + release + u"." + build;
        case vtMajor: return major;
        case vtMinor: return minor;
        case vtRelease: return release;
        default: return undefined;
    }
}

std::u16string GetDisplayVersion() { return GetVersionText(vtDisplay); }

void FreeVersionInfo() {
    VersionInfoBuffer = {};
    VersionInfoAvailable = false;
    VersionInfoLoaded = false;
}

void SetVersionProgramFile(const std::filesystem::path& file) {
    FreeVersionInfo();
    ProgramFile = file;
}

int VersionFileExaminations() { return Examinations; }

}  // namespace mnemora
