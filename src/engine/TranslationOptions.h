// The output format options the translation reads at every line and every lookup.
#pragma once

namespace mnemora {

// The assembler the translation is written for: MACRO-80 in its Z80 mode, or the
// assemblers that take standard Zilog syntax (pasmo, zmac, sjasmplus, z88dk, asm80).
enum class TargetAssembler { Macro80, Zilog };

// The values a numeric option may take: from `least` to `most` in steps of `step`.
struct OptionRange {
    int least;
    int most;
    int step;
    constexpr bool Holds(int value) const { return value >= least && value <= most && (value - least) % step == 0; }
};

// The ranges of the three numeric options; the desktop program's spinners, the command
// line and the browser page all take these and no others.
inline constexpr OptionRange kCommentColumns{32, 96, 8};
inline constexpr OptionRange kAppendedTabs{0, 6, 1};
inline constexpr OptionRange kPaddingSpaces{0, 6, 1};

struct TranslationOptions {
    // Z80 text built from a placeholder or pair-letter row: upper case, else lower case.
    bool UpperCaseOpcodes = false;
    // The operand put into that text takes the same case; otherwise it keeps its own.
    bool UpperCaseOperands = false;
    // Comments go towards column FixedTabPos; otherwise AppendTabs + 1 TABs follow the
    // code (kCommentColumns, kAppendedTabs).
    bool FixedComment = true;
    int FixedTabPos = 48;
    int AppendTabs = 2;
    // Spaces put between ";" and the comment text (kPaddingSpaces).
    int PadSpaces = 1;
    // Read sources written for other 8080 assemblers too: labels without colons, "!"
    // between statements, directives behind names, macros, Z80-reserved symbol names.
    bool ExtendedSyntax = false;
    // With Zilog, extended syntax writes every label of an instruction with one colon
    // and leaves no ".Z80" line; the destination listing does the rest.
    TargetAssembler Target = TargetAssembler::Macro80;
    // Encode each translated line on both sides and report those that differ.
    bool Verify = false;

    bool operator==(const TranslationOptions&) const = default;
};

}  // namespace mnemora
