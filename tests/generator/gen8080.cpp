// gen8080 SEED STATEMENTS: prints a random valid 8080 program (the same for the same
// seed) for tests and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generator/ProgramGenerator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: gen8080 SEED STATEMENTS\n", stderr);
        return 2;
    }
    const auto program = mnemora::test::GenerateProgram(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)),
                                                        std::atoi(argv[2]));
    std::fwrite(program.text.data(), 1, program.text.size(), stdout);
    return 0;
}
