// The version texts, read from the version record of real program files: this
// program's own build and small programs built with other records.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/VersionModule.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

// `build` is the text expected of both vtBuild and vtBuildNumber, and `display` that of both
// vtDisplay and GetDisplayVersion.
struct Record {
    const char* file;
    std::u16string display, full, majorMinor, build;
};

// The program file is state the module keeps between calls. Each round names another file, so
// texts held over from the round before would fail the comparison.
TEST(VersionModule, TextsOfEachRecord) {
    const Record records[] = {
        {MNEMORA_GUI, u"1.5.5 (build 363)", u"1.5.5.363", u"1.5", u"363"},
        {MNEMORA_FIXTURE_1_2_10_7, u"1.2.10 (build 7)", u"1.2.10.7", u"1.2", u"7"},
        {MNEMORA_FIXTURE_0_0_0_0, u"0.0.0 (build 0)", u"0.0.0.0", u"0.0", u"0"},
        {MNEMORA_FIXTURE_MAX, u"65535.65535.65535 (build 65535)", u"65535.65535.65535.65535", u"65535.65535", u"65535"},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.file);
        SetVersionProgramFile(r.file);
        EXPECT_EQ(GetDisplayVersion(), r.display);
        EXPECT_EQ(GetVersionText(vtDisplay), r.display);
        EXPECT_EQ(GetVersionText(vtFull), r.full);
        EXPECT_EQ(GetVersionText(vtMajorMinor), r.majorMinor);
        EXPECT_EQ(GetVersionText(vtBuild), r.build);
        EXPECT_EQ(GetVersionText(vtBuildNumber), r.build);
        // 8 and 255 stand for no text: even a file with a good record answers "Undefined" for
        // them.
        EXPECT_EQ(GetVersionText(8), u"Undefined");
        EXPECT_EQ(GetVersionText(255), u"Undefined");
    }
    SetVersionProgramFile(MNEMORA_GUI);
    EXPECT_EQ(GetVersionText(vtMajor), u"1");
    EXPECT_EQ(GetVersionText(vtMinor), u"5");
    EXPECT_EQ(GetVersionText(vtRelease), u"5");
}

TEST(VersionModule, AFileWithoutARecordIsExaminedOnceAndUndefined) {
    SetVersionProgramFile(MNEMORA_CLI);
    // The count may already have grown in earlier tests of the same process, so only its growth
    // from here is compared.
    const int before = VersionFileExaminations();
    // Ten questions cost one examination: that no record was found is remembered too.
    for (std::uint8_t kind = 0; kind < 10; ++kind) EXPECT_EQ(GetVersionText(kind), u"Undefined");
    EXPECT_EQ(VersionFileExaminations(), before + 1);
    FreeVersionInfo();
    EXPECT_EQ(GetDisplayVersion(), u"Undefined");
    EXPECT_EQ(VersionFileExaminations(), before + 2);  // freed: read again
}

TEST(VersionModule, ADamagedRecordIsUndefined) {
    test::TempDir dir;
    std::string program = test::ReadBytes(MNEMORA_FIXTURE_1_2_10_7);
    const std::string signature("\xBD\x04\xEF\xFE", 4);
    const std::size_t at = program.find(signature);
    ASSERT_NE(at, std::string::npos);
    // One changed byte of the signature is enough to lose the record; the file keeps its length
    // and its other bytes.
    program[at] = 0;
    test::WriteBytes(dir / "damaged", program);
    SetVersionProgramFile(dir / "damaged");
    EXPECT_EQ(GetDisplayVersion(), u"Undefined");
    // No file of this name is made in the folder; it gives the same text as a damaged one.
    SetVersionProgramFile(dir / "missing");
    EXPECT_EQ(GetDisplayVersion(), u"Undefined");
}

}  // namespace
}  // namespace mnemora
