// An instruction set read from a table of its forms (resources/instructions), and the
// encoder that turns one statement into its opcode bytes and the operand expression
// that fills the rest. Two encodings agree when their bytes agree and their expressions
// are read alike, each by its side's assembler (Expressions.h): the same tree, with
// numbers and the parts without names by their value, names in any letter case.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Expressions.h"
#include "engine/LineSplitting.h"
#include "engine/WordTable.h"

namespace mnemora {

// One statement, encoded.
template <class Char>
struct Encoding {
    std::array<std::uint8_t, 4> opcode{};
    std::uint8_t opcodeLength = 0;
    std::uint8_t valueWidth = 0;  // bytes of the value after the opcode: 0, 1 or 2
    TextView<Char> value;         // the expression that gives them, as written
};

class InstructionSet;

// A value as 8080 assemblers and MACRO-80 write numbers: a digit alone below ten, else
// hex with an "H" (and a "0" in front of a letter), in lower case when `lower`.
std::u16string WriteValue(int value, bool lower);

// Tells whether a source defines a name itself (then the name is its symbol, whatever
// value the instruction set would give it); the name comes upper-cased.
using DefinedName = std::function<bool(std::u16string_view upperName)>;

// The value a source gives an operand that is no register word ("UR" after "UR EQU B",
// "R7", "2+1"), if it gives one: where a register belongs, 8080 assemblers read such an
// operand as the register of that number.
using OperandValue = std::function<std::optional<int>(std::u16string_view operand)>;

// How the names of a value read on one side of a comparison: the side's instruction
// set gives some names a value, except those the source defines (`defined`, if set).
struct NameReading {
    const InstructionSet* set = nullptr;
    const DefinedName* defined = nullptr;
    // The assembler's reading of expressions: which operators it knows, how they bind.
    ExpressionReading reading = ExpressionReading::I8080;
};

// Whether two encodings give the same bytes for any value of their symbols: the same
// opcode and width (SameForm), and values that read alike (SameValue), numbers by their
// value, names in any letter case, and on each side a name its set gives a value as that
// number.
template <class Char>
bool SameEncoding(const Encoding<Char>& a, NameReading aNames, const Encoding<Char>& b, NameReading bNames);
template <class Char>
bool SameForm(const Encoding<Char>& a, const Encoding<Char>& b) {
    return a.opcodeLength == b.opcodeLength && a.opcode == b.opcode && a.valueWidth == b.valueWidth;
}
template <class Char>
bool SameValue(TextView<Char> a, NameReading aNames, TextView<Char> b, NameReading bNames);

// "3E n=B", "C3 nn=LOOP", "78": the opcode in hex and the value's expression; with
// `names`, followed by the value of each name its set gives one: "26 n=RET (RET=0C9H)".
template <class Char>
std::u16string DescribeEncoding(const Encoding<Char>& encoding, NameReading names = {});

class InstructionSet {
public:
    // The value 8080 assemblers give a name: a register's number or an instruction's
    // opcode with its register fields zero.
    struct NameValue {
        int value = 0;
        bool isRegister = false;
    };

    // Reads a table; a row that does not follow the table format is an error whose
    // message names it.
    static InstructionSet Parse(std::string_view table);

    // The encoding of a statement written without its label: a mnemonic, its
    // operands and perhaps a comment. Nothing when the set has no such form (an
    // unknown mnemonic, a macro call, a directive, operands that fit no form). With
    // `registers`, an operand that is no register word may stand for the register its
    // value names.
    template <class Char>
    std::optional<Encoding<Char>> Encode(TextView<Char> statement, const OperandValue* registers = nullptr) const;

    std::size_t FormCount() const { return forms_.size(); }

    // The words of the set, keyed (WordTable.h): the mnemonics of its forms and those
    // its ".other-mnemonics" row names; the names its ".reserved" row reserves; the
    // register names its ".values" row gives a value.
    std::vector<WordKey> MnemonicKeys() const;
    std::vector<WordKey> ReservedKeys() const;
    std::vector<WordKey> RegisterNameKeys() const;

    // The value the set gives a name written in any letter case, if any (the 8080 set
    // gives register and instruction names one, the Z80 set none).
    template <class Char>
    std::optional<NameValue> ValueOfName(TextView<Char> name) const;
    // The operands of a mnemonic (any letter case) that take a value, as bits (bit k
    // for operand k); 0 for a mnemonic the set does not know.
    template <class Char>
    unsigned ValueOperands(TextView<Char> mnemonic) const;
    // Whether the set reserves a name (any letter case): a register or condition of
    // the Z80, never a value there.
    template <class Char>
    bool IsReservedName(TextView<Char> name) const;
    // Whether an operand, a word without blanks or parentheses (its key, or 0 for none),
    // reads as a value alone, both by itself and in parentheses: it is no operand word of
    // a form (nor in one, as HL is in (HL)), nor reserved.
    bool ReadsAsValue(WordKey word) const { return !nonValues_.Contains(word); }
    // Whether a name (any letter case) is a mnemonic of the set.
    template <class Char>
    bool IsMnemonic(TextView<Char> name) const;
    // The operands of a mnemonic (any letter case) that some form names by a register
    // word, as bits (bit k for operand k); 0 for a mnemonic the set does not know.
    template <class Char>
    unsigned RegisterOperands(TextView<Char> mnemonic) const {
        return PlacesOf(mnemonic).registers;
    }
    // Both at once: ValueOperands and RegisterOperands.
    struct OperandPlaces {
        unsigned values = 0, registers = 0;
    };
    template <class Char>
    OperandPlaces PlacesOf(TextView<Char> mnemonic) const;
    // The register word, as the table writes it, that a form of `mnemonic` takes as
    // operand `operand` and that the table gives `value`: B for 0, M for 6 (PSW after
    // PUSH, SP after LXI); empty when there is none.
    template <class Char>
    std::string_view RegisterWordOf(TextView<Char> mnemonic, std::size_t operand, int value) const;

private:
    // An operand of a form: a word that stands for itself (packed), or one of these.
    static constexpr std::uint64_t kValue = ~std::uint64_t(0), kMemory = kValue - 1, kRestartNumber = kValue - 2,
                                   kRestartAddress = kValue - 3;
    struct Form {
        std::uint64_t mnemonic = 0;
        std::uint8_t operandCount = 0;
        std::array<std::uint64_t, 2> operands{};
        std::array<std::uint8_t, 4> opcode{};
        std::uint8_t opcodeLength = 0;
        std::uint8_t valueWidth = 0;
    };
    // One way to read an operand: as a word, a value, a memory operand or a restart.
    // Plain members, so that the readings of a statement take no time to set up.
    template <class Char>
    struct Reading {
        std::uint64_t operand;
        const Char* value;
        std::uint32_t length;
        int restart;
    };
    static constexpr int kLongestReserved = 3;
    // `word` is the operand's packed word, or 0; `restart` whether the mnemonic has
    // a restart form.
    static constexpr std::size_t kMostReadings = 7;
    template <class Char>
    std::size_t Readings(TextView<Char> text, std::uint64_t word, bool restart, const OperandValue* registers,
                         std::array<Reading<Char>, kMostReadings>& readings) const;
    bool IsReserved(std::uint64_t word) const;
    // The form with these operands, or null.
    const Form* Find(std::uint64_t mnemonic, std::size_t count, std::uint64_t first, std::uint64_t second) const;
    void Insert(std::uint32_t index);
    static std::size_t SlotOf(std::uint64_t mnemonic, std::size_t count, std::uint64_t first, std::uint64_t second);

    std::vector<Form> forms_;
    // The forms by mnemonic and operands, open addressing; 0 is a free slot, else
    // the index of the form plus 1.
    std::vector<std::uint32_t> slots_;
    WordTable<bool> reserved_;
    WordTable<bool> operandWords_;  // the words that forms name as operands
    WordTable<bool> nonValues_;     // the words that ReadsAsValue turns down
    WordTable<bool> restartMnemonics_;
    bool parenthesesReadMemory_ = false;
    WordTable<NameValue> nameValues_;
    bool hasNameValues_ = false;
    WordTable<OperandPlaces> operandPlaces_;
    WordTable<bool> mnemonics_;
    WordTable<bool> otherMnemonics_;  // mnemonics without a form here
    // The register words of the ".values" row, as written there, with their values.
    std::vector<std::pair<std::string, int>> registerWords_;
};

// The sets the program carries: the 8080's and the Z80 forms 8080 code translates into.
// Inline, as every statement verified asks for both.
std::string_view Builtin8080Table();
std::string_view BuiltinZ80Table();
inline const InstructionSet& Builtin8080Set() {
    static const InstructionSet set = InstructionSet::Parse(Builtin8080Table());
    return set;
}
inline const InstructionSet& BuiltinZ80Set() {
    static const InstructionSet set = InstructionSet::Parse(BuiltinZ80Table());
    return set;
}

}  // namespace mnemora
