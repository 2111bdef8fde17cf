// The output format options the translation reads at every line and every lookup.
#pragma once

#include "engine/OptionTable.h"

namespace mnemora {

// The assembler the translation is written for: MACRO-80 in its Z80 mode, or the
// assemblers that take standard Zilog syntax (pasmo, zmac, sjasmplus, z88dk, asm80);
// in the order of --target's words.
enum class TargetAssembler { Macro80, Zilog };

struct TranslationOptions {
    // Z80 text built from a placeholder or pair-letter row: upper case, else lower case.
    bool UpperCaseOpcodes = false;
    // The operand put into that text takes the same case; otherwise it keeps its own.
    bool UpperCaseOperands = false;
    // Comments go towards column FixedTabPos; otherwise AppendTabs + 1 TABs follow the
    // code (the ranges and defaults of --comment-column and --append-tabs).
    bool FixedComment = true;
    int FixedTabPos = Option(OptionId::CommentColumn).initial;
    int AppendTabs = Option(OptionId::AppendTabs).initial;
    // Spaces put between ";" and the comment text (--pad).
    int PadSpaces = Option(OptionId::Pad).initial;
    // Read sources written for other 8080 assemblers too: labels without colons, "!"
    // between statements, directives behind names, macros, Z80-reserved symbol names.
    bool ExtendedSyntax = false;
    // With Zilog, extended syntax writes every label of an instruction with one colon
    // and leaves no ".Z80" line; the destination listing does the rest.
    TargetAssembler Target = static_cast<TargetAssembler>(Option(OptionId::Target).initial);
    // Encode each translated line on both sides and report those that differ.
    bool Verify = false;

    bool operator==(const TranslationOptions&) const = default;
};

}  // namespace mnemora
