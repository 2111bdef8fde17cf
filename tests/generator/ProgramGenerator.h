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
    std::string text;       // lines ended by CR LF
    std::string reference;  // the same program one statement a line, every label with
                            // its colon: the form the 8080 assembler of the proof reads
    int lines = 0;
};

enum class Dialect {
    Macro80,   // the forms above; `reference` equals `text`
    Extended,  // also labels without colons in column 1, "!" between statements,
               // labelled data without colons, SET, and symbols named like Z80 words
               // (INC, R, EX, JR, DJNZ, IX), for translation with extended syntax
};

// About `statements` instructions; the program starts at 100H and ends with END. The
// same seed gives the same MACRO-80 program as it always did.
GeneratedProgram GenerateProgram(std::uint32_t seed, int statements, Dialect dialect = Dialect::Macro80);

}  // namespace mnemora::test
