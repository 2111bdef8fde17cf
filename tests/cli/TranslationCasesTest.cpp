// Translation cases kept as data: tests/cases/NAME.asm is translated by mnemora-cli
// in that folder (with the arguments in NAME.args, one per line, which may name
// listings of the case's own, and the destination listing NAME.otl, when those files
// exist) and must give exactly the bytes of NAME.mac and the error
// list NAME.err (error entries, differences, lines not verified, then notes); read
// from standard input a few bytes at
// a time, each gives what its file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>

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
    for (const std::string& extra : std::vector<std::string>{"-q", "-o", (dir / "out.mac").string(), "--error-list",
                                                             (dir / "out.err").string(), base.string() + ".asm"})
        args.push_back(extra);
    const auto run = test::RunProcess(MNEMORA_CLI, args, {}, MNEMORA_CASES_DIR);
    ASSERT_LT(run.exitCode, 2) << run.err;
    EXPECT_EQ(test::ReadBytes(dir / "out.mac"), test::ReadBytes(base.string() + ".mac"));
    const std::string expectedErrors = test::ReadBytes(base.string() + ".err");
    EXPECT_EQ(test::ReadBytes(dir / "out.err"), expectedErrors);
    // Notes share the error list but are no errors: only an invalid opcode or a
    // translation that differs makes exit 1, with --require-proof a line not verified, and
    // with --prove a program not proved.
    const bool requireProof = std::find(args.begin(), args.end(), "--require-proof") != args.end();
    const bool errors = expectedErrors.find("***ERROR***") != std::string::npos ||
                        expectedErrors.find("+++DIFFERS+++") != std::string::npos ||
                        (requireProof && expectedErrors.find("???NOT VERIFIED???") != std::string::npos) ||
                        expectedErrors.find("===PROOF=== not proved") != std::string::npos;
    EXPECT_EQ(run.exitCode, errors ? 1 : 0);
}

// No rule may depend on where the stretches of a streamed source end: each case read
// seven bytes at a time, from its file and from standard input, gives what it gives
// read in stretches of the usual size, with its own options and with extended syntax
// and verification switched on and off. (With extended syntax a file longer than a
// stretch is surveyed a stretch at a time, while a shorter one and standard input are
// held whole: the tiny stretches take the first way, the usual ones the second.)
TEST_P(TranslationCase, GivesTheSameReadInTinyStretches) {
    const fs::path base = fs::path(MNEMORA_CASES_DIR) / GetParam();
    const std::string source = test::ReadBytes(base.string() + ".asm");
    std::vector<std::string> own = CaseArguments(base.string() + ".args");
    if (fs::exists(base.string() + ".otl")) own.push_back("--dest-listing=" + base.string() + ".otl");
    const auto without = [&](std::vector<std::string> args, const std::string& option) {
        args.erase(std::remove(args.begin(), args.end(), option), args.end());
        return args;
    };
    for (const bool extended : {false, true})
        for (const bool verify : {false, true}) {
            std::vector<std::string> args = without(without(own, "--extended-syntax"), "-x");
            args = without(args, "--verify");
            if (extended) args.push_back("--extended-syntax");
            if (verify) args.push_back("--verify");
            SCOPED_TRACE((extended ? "extended syntax" : "designed syntax") + std::string(verify ? ", verified" : ""));
            test::TempDir dir;
            const auto run = [&](const std::string& name, const std::string& input, const std::string& from) {
                std::vector<std::string> all = {name == "file" ? "MNEMORA_STRETCH_BYTES=" : "MNEMORA_STRETCH_BYTES=7",
                                                MNEMORA_CLI};
                all.insert(all.end(), args.begin(), args.end());
                for (const std::string& extra : {std::string("-q"), std::string("-o"), (dir / (name + ".mac")).string(),
                                                 std::string("--error-list"), (dir / (name + ".err")).string(), from})
                    all.push_back(extra);
                return test::RunProcess("/usr/bin/env", all, input, MNEMORA_CASES_DIR);
            };
            const auto whole = run("file", {}, base.string() + ".asm");
            ASSERT_LT(whole.exitCode, 2) << whole.err;
            for (const auto& [name, input, from] : {std::tuple{"tiny", std::string(), base.string() + ".asm"},
                                                    std::tuple{"input", source, std::string("-")}}) {
                const auto stretched = run(name, input, from);
                EXPECT_EQ(stretched.exitCode, whole.exitCode) << name << ": " << stretched.err;
                EXPECT_EQ(test::ReadBytes(dir / (std::string(name) + ".mac")), test::ReadBytes(dir / "file.mac"))
                    << name;
                EXPECT_EQ(test::ReadBytes(dir / (std::string(name) + ".err")), test::ReadBytes(dir / "file.err"))
                    << name;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslationCase, ::testing::ValuesIn(CaseNames()), [](const auto& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    return name;
});

}  // namespace
}  // namespace mnemora
