// Writes random but valid 8080 programs in MACRO-80 syntax, the same program for the
// same seed. They use every 8080 instruction and operand form and the ways people
// write them: labels alone and before instructions (also labels that begin with a
// directive word), quoted constants holding ";" ":" ",", operands in redundant
// parentheses, loose blanks, comments, blank lines, all letter cases, EQU, DB, DW, DS.
//
// Symbol names are always upper case, so a translation with upper-cased operands
// refers to the same symbols. Forms that common assemblers read differently are left
// out: doubled quotes inside strings, "*" comment lines, "$ ? @" in names,
// HIGH/LOW/SHR/SET, "/", and expressions behind RST.
#pragma once

#include <cstdint>
#include <string>

namespace mnemora::test {

struct GeneratedProgram {
    std::string text;  // lines ended by CR LF
    int lines = 0;
};

// About `statements` instructions; the program starts at 100H and ends with END.
GeneratedProgram GenerateProgram(std::uint32_t seed, int statements);

}  // namespace mnemora::test
