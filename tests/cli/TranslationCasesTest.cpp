// Translation cases kept as data: tests/cases/NAME.asm is translated by mnemora-cli
// (with the arguments in NAME.args, one per line, and the destination listing NAME.otl,
// when those files exist) and must give exactly the bytes of NAME.mac and the error
// list NAME.err (error entries, then notes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(MNEMORA_CASES_DIR))
        if (entry.path().extension() == ".asm") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> CaseArguments(const fs::path& argsFile) {
    std::vector<std::string> args;
    if (!fs::exists(argsFile)) return args;
    std::istringstream lines(test::ReadBytes(argsFile));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) args.push_back(line);
    return args;
}

class TranslationCase : public ::testing::TestWithParam<std::string> {};

TEST_P(TranslationCase, MatchesItsExpectedFiles) {
    const fs::path base = fs::path(MNEMORA_CASES_DIR) / GetParam();
    test::TempDir dir;
    std::vector<std::string> args = CaseArguments(base.string() + ".args");
    if (fs::exists(base.string() + ".otl")) args.push_back("--dest-listing=" + base.string() + ".otl");
    for (const std::string& extra : std::vector<std::string>{"-q", "-o", (dir / "out.mac").string(), "--error-list", (dir / "out.err").string(),
                                    base.string() + ".asm"})
        args.push_back(extra);
    const auto run = test::RunProcess(MNEMORA_CLI, args);
    ASSERT_LT(run.exitCode, 2) << run.err;
    EXPECT_EQ(test::ReadBytes(dir / "out.mac"), test::ReadBytes(base.string() + ".mac"));
    const std::string expectedErrors = test::ReadBytes(base.string() + ".err");
    EXPECT_EQ(test::ReadBytes(dir / "out.err"), expectedErrors);
    // Notes share the error list but are no errors: only an invalid opcode or a
    // translation that differs makes exit 1.
    const bool errors = expectedErrors.find("***ERROR***") != std::string::npos ||
                        expectedErrors.find("+++DIFFERS+++") != std::string::npos;
    EXPECT_EQ(run.exitCode, errors ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslationCase, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace mnemora
