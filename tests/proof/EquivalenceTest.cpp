// The strongest check of the translator: an 8080 source and its Z80 translation must
// assemble to the same bytes. asm80 assembles both sides (8080 and Z80 mode); pasmo
// assembles the translation a second time. The sources are the built-in sample, the
// hand-written programs in tests/corpus, and generated programs, each translated with
// three sets of layout options and once with extended syntax. The programs written
// for other assemblers (tests/corpus/dialects, and generated ones in those forms) are
// translated with extended syntax only; the 8080 side assembles NAME.8080.asm, the same
// program as asm80 reads it, when the source itself is not in that form.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "generator/ProgramGenerator.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunProcess;
using test::WriteBytes;

constexpr int kGeneratedSeeds = 60;
constexpr int kGeneratedExtendedSeeds = 20;
constexpr int kGeneratedStatements = 300;
const fs::path kDialects = fs::path(MNEMORA_CORPUS_DIR) / "dialects";

struct Source {
    std::string name;
    int seed = 0;           // a generated program when nonzero
    bool extended = false;  // written for extended syntax
};

std::vector<std::string> AsmFiles(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".asm" && entry.path().stem().extension() != ".8080")
            files.push_back(entry.path().stem().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Source> Corpus() {
    std::vector<Source> corpus{{"sample"}};
    for (const std::string& file : AsmFiles(MNEMORA_CORPUS_DIR)) corpus.push_back({file});
    for (const std::string& file : AsmFiles(kDialects)) corpus.push_back({file, 0, true});
    for (int seed = 1; seed <= kGeneratedSeeds; ++seed) corpus.push_back({"generated_" + std::to_string(seed), seed});
    for (int seed = 1; seed <= kGeneratedExtendedSeeds; ++seed)
        corpus.push_back({"generated_extended_" + std::to_string(seed), seed, true});
    return corpus;
}

test::GeneratedProgram Generated(const Source& source) {
    return test::GenerateProgram(static_cast<std::uint32_t>(source.seed), kGeneratedStatements,
                                 source.extended ? test::Dialect::Extended : test::Dialect::Macro80);
}

std::string SourceText(const Source& source) {
    if (source.seed != 0) return Generated(source).text;
    if (source.name == "sample") return RunProcess(MNEMORA_CLI, {"--dump", "sample"}).out;
    return ReadBytes((source.extended ? kDialects : fs::path(MNEMORA_CORPUS_DIR)) / (source.name + ".asm"));
}

// The program as the 8080 assembler reads it.
std::string ReferenceText(const Source& source) {
    if (source.seed != 0) return Generated(source).reference;
    const fs::path reference = kDialects / (source.name + ".8080.asm");
    return source.extended && fs::exists(reference) ? ReadBytes(reference) : SourceText(source);
}

std::string Rewrite(const std::string& text, const char* pattern, const char* replacement) {
    return std::regex_replace(text, std::regex(pattern, std::regex::icase | std::regex::multiline), replacement);
}

// The built-in destination listing writes "sbc\t$", the one-operand form of MACRO-80's
// Z80 mode; these assemblers want "sbc a,X". Exactly that form is rewritten. MACRO-80's
// public labels ("NAME::") become plain labels.
std::string ForZilogAssemblers(const std::string& text) {
    const std::string sbc = Rewrite(
        text, R"(^((?:[^\s;:]+:*)?[ \t]+sbc[ \t]+)((?:'[^']*'|"[^"]*"|[^,;'"\r])*?)([ \t]*(?:;[^\r]*)?\r?)$)",
        "$1a,$2$3");
    return Rewrite(sbc, R"(^([^\s;:]+)::)", "$1:");
}

// asm80 spells MACRO-80's block directives with a dot, takes "=" for DEFL, knows no
// .Z80, and wants a colon after a label that stands alone.
std::string ForAsm80(const std::string& text) {
    std::string out = Rewrite(text, R"(^([ \t]+\.Z80[ \t]*)(\r?)$)", ";$1$2");
    out = Rewrite(out, R"(^([A-Za-z_?@.$][\w?@.$]*)([ \t]*(?:;[^\r]*)?\r?)$)", "$1:$2");
    out = Rewrite(out, R"(^([^\s;:]+:?[ \t]+)(MACRO|DEFL)\b)", "$1.$2");
    out = Rewrite(out, R"(^([ \t]+)(ENDM|REPT)\b)", "$1.$2");
    return Rewrite(out, R"(^([^\s;:]+[ \t]+)\.DEFL\b)", "$1=");
}

// Runs asm80 in `dir` (it joins its output path onto the source's folder) and returns
// the program image, or fails the test with what the assembler said. The listing goes
// beside the image, named like it with ".lst".
std::optional<std::string> Asm80(const fs::path& dir, const std::string& machine, const std::string& source,
                                 const std::string& image) {
    const auto run = RunProcess(MNEMORA_ASM80, {"-m", machine, "-t", "com", "-o", image, source}, {}, dir);
    if (run.exitCode != 0 || !fs::exists(dir / image) ||
        run.out.find("ERROR") != std::string::npos || run.err.find("ERROR") != std::string::npos) {
        ADD_FAILURE() << "asm80 -m " << machine << " failed on " << source << ":\n" << run.out << run.err;
        return std::nullopt;
    }
    return ReadBytes(dir / image);
}

// The source line behind an address, from asm80's listing ("ADDR  BYTES  source").
std::string ListingLineAt(const fs::path& listing, std::size_t address) {
    std::istringstream lines(fs::exists(listing) ? ReadBytes(listing) : std::string());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.size() != 4 || first.find_first_not_of("0123456789ABCDEF") != std::string::npos) continue;
        std::size_t count = 0;
        for (std::string byte; fields >> byte && byte.size() == 2 && byte.find_first_not_of("0123456789ABCDEF") == std::string::npos;)
            ++count;
        const std::size_t start = std::stoul(first, nullptr, 16);
        if (count != 0 && start <= address && address < start + count) return line;
    }
    return "(no listing line)";
}

// Compares two images from 100H on; the translation's may go on with zeros only (a
// trailing DS that one assembler writes out and the other leaves off).
void ExpectSameBytes(const std::string& expected, const std::string& actual, const std::string& what,
                     const fs::path& listing8080) {
    const std::size_t common = std::min(expected.size(), actual.size());
    std::size_t differ = 0;
    while (differ < common && expected[differ] == actual[differ]) ++differ;
    const bool onlyZerosBeyond = actual.size() >= expected.size() &&
                                 actual.find_first_not_of('\0', expected.size()) == std::string::npos;
    if (differ == common && onlyZerosBeyond) return;
    std::ostringstream where;
    where << std::hex << std::uppercase << 0x100 + differ;
    ADD_FAILURE() << what << ": the images differ at " << where.str() << "H (8080 image " << expected.size()
                  << " bytes, Z80 image " << actual.size() << " bytes); 8080 source line:\n  "
                  << ListingLineAt(listing8080, 0x100 + differ);
}

void PrintTo(const Source& source, std::ostream* os) { *os << source.name; }

class Equivalence : public ::testing::TestWithParam<Source> {};

TEST_P(Equivalence, TranslationAssemblesToTheSameBytes) {
    ASSERT_TRUE(fs::exists(MNEMORA_ASM80)) << "asm80 is missing: run 'npm ci' in tests/ (bash scripts/test.sh does)";
    ASSERT_TRUE(fs::exists(MNEMORA_PASMO)) << "pasmo is missing (bash scripts/test.sh installs it)";
    const Source& source = GetParam();
    test::TempDir dir;
    WriteBytes(dir / "source.asm", SourceText(source));
    WriteBytes(dir / "reference.asm", ReferenceText(source));
    const std::optional<std::string> image8080 = Asm80(dir.path(), "I8080", "reference.asm", "i8080.com");
    ASSERT_TRUE(image8080 && !image8080->empty());

    const std::vector<std::vector<std::string>> optionSets =
        source.extended ? std::vector<std::vector<std::string>>{{"-x"},
                                                                {"-x", "--upper", "--upper-operands"},
                                                                {"-x", "--append-tabs", "0", "--pad", "0"}}
                        : std::vector<std::vector<std::string>>{{},
                                                                {"--upper", "--upper-operands"},
                                                                {"--append-tabs", "0", "--pad", "0"},
                                                                {"--extended-syntax"}};
    for (const std::vector<std::string>& options : optionSets) {
        std::string label = source.name;
        for (const std::string& option : options) label += " " + option;
        SCOPED_TRACE(label);
        std::vector<std::string> args = options;
        for (const char* extra : {"-q", "-o", "translated.mac", "source.asm"}) args.emplace_back(extra);
        const auto translate = RunProcess(MNEMORA_CLI, args, {}, dir.path());
        ASSERT_LT(translate.exitCode, 2) << translate.err;
        const std::string translation = ForZilogAssemblers(ReadBytes(dir / "translated.mac"));
        WriteBytes(dir / "z80.asm", translation);
        WriteBytes(dir / "z80-asm80.asm", ForAsm80(translation));

        if (const auto imageZ80 = Asm80(dir.path(), "Z80", "z80-asm80.asm", "z80.com"))
            ExpectSameBytes(*image8080, *imageZ80, label + " (asm80)", dir / "i8080.lst");
        const auto pasmo = RunProcess(MNEMORA_PASMO, {"--nocase", "--bin", "z80.asm", "pasmo.bin"}, {}, dir.path());
        ASSERT_EQ(pasmo.exitCode, 0) << "pasmo failed on the translation:\n" << pasmo.out << pasmo.err;
        ExpectSameBytes(*image8080, ReadBytes(dir / "pasmo.bin"), label + " (pasmo)", dir / "i8080.lst");
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Equivalence, ::testing::ValuesIn(Corpus()),
                         [](const auto& info) { return info.param.name; });

TEST(AssemblerRewrites, TouchOnlyTheFormsTheyAreFor) {
    EXPECT_EQ(ForZilogAssemblers("\tsbc\tE\r\nX:\tSBC\t4\t; c\r\n    sbc\ta\r\n\tsbc\t','\t; x, y\r\n"),
              "\tsbc\ta,E\r\nX:\tSBC\ta,4\t; c\r\n    sbc\ta,a\r\n\tsbc\ta,','\t; x, y\r\n");
    EXPECT_EQ(ForZilogAssemblers("\tsbc\thl,de\r\n\tsub\tE\r\n; sbc E\r\nGO::\tnop\r\n\tld\ta,':'\r\n"),
              "\tsbc\thl,de\r\n\tsub\tE\r\n; sbc E\r\nGO:\tnop\r\n\tld\ta,':'\r\n");
    EXPECT_EQ(ForAsm80("\t.Z80\r\nSAVE\tMACRO\tR\r\n\tpush\tR\r\n\tENDM\r\n\tREPT\t2\r\nN\tDEFL\t1\r\n\tld\ta,ENDM\r\nTOP\t\r\nEND\t; x\r\n"),
              ";\t.Z80\r\nSAVE\t.MACRO\tR\r\n\tpush\tR\r\n\t.ENDM\r\n\t.REPT\t2\r\nN\t=\t1\r\n\tld\ta,ENDM\r\nTOP:\t\r\nEND:\t; x\r\n");
}

}  // namespace
}  // namespace mnemora
