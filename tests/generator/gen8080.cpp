// gen8080 SEED STATEMENTS [extended|reference]: prints a random valid 8080 program (the
// same for the same seed) for tests and benchmarks. "extended" prints the program in
// the forms of other 8080 assemblers (for --extended-syntax), "reference" the same
// program one statement a line, as an 8080 assembler of MACRO-80 syntax reads it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generator/ProgramGenerator.h"

int main(int argc, char** argv) {
    const bool extended = argc == 4 && std::strcmp(argv[3], "extended") == 0;
    const bool reference = argc == 4 && std::strcmp(argv[3], "reference") == 0;
    if (argc != 3 && !extended && !reference) {
        std::fputs("usage: gen8080 SEED STATEMENTS [extended|reference]\n", stderr);
        return 2;
    }
    using mnemora::test::Dialect;
    const auto program =
        mnemora::test::GenerateProgram(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)),
                                       std::atoi(argv[2]), argc == 4 ? Dialect::Extended : Dialect::Macro80);
    const std::string& text = reference ? program.reference : program.text;
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
