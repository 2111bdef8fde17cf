// An instruction set read from a table of its forms (resources/instructions), and the
// encoder that turns one statement into its opcode bytes and the operand expression
// that fills the rest. Expressions are not evaluated: two encodings agree when their
// bytes agree and their expressions read the same once blanks, letter case outside
// quotes and a leading "0+" are set aside. The one number evaluated is a restart's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineSplitting.h"
#include "engine/PseudoOps.h"

namespace mnemora {

// One statement, encoded.
template <class Char>
struct Encoding {
    std::array<std::uint8_t, 4> opcode{};
    std::uint8_t opcodeLength = 0;
    std::uint8_t valueWidth = 0;  // bytes of the value after the opcode: 0, 1 or 2
    TextView<Char> value;         // the expression that gives them, as written
};

// Whether two encodings give the same bytes for any value of their symbols.
template <class Char>
bool SameEncoding(const Encoding<Char>& a, const Encoding<Char>& b);

// "3E n=B", "C3 nn=LOOP", "78": the opcode in hex and the value's expression.
template <class Char>
std::u16string DescribeEncoding(const Encoding<Char>& encoding);

class InstructionSet {
public:
    // Reads a table; a row that does not follow the table format is an error whose
    // message names it.
    static InstructionSet Parse(std::string_view table);

    // The encoding of a statement written without its label: a mnemonic, its
    // operands and perhaps a comment. Nothing when the set has no such form (an
    // unknown mnemonic, a macro call, a directive, operands that fit no form).
    template <class Char>
    std::optional<Encoding<Char>> Encode(TextView<Char> statement) const;

    std::size_t FormCount() const { return forms_.size(); }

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
    template <class Char>
    struct Reading {
        std::uint64_t operand;
        TextView<Char> value;
        int restart;
    };
    static constexpr int kLongestReserved = 3;
    // `word` is the operand's packed word, or 0; `restart` whether the mnemonic has
    // a restart form.
    template <class Char>
    std::size_t Readings(TextView<Char> text, std::uint64_t word, bool restart,
                         std::array<Reading<Char>, 4>& readings) const;
    bool IsReserved(std::uint64_t word) const;
    // The form with these operands, or null.
    const Form* Find(std::uint64_t mnemonic, std::size_t count, std::uint64_t first, std::uint64_t second) const;
    void Insert(std::uint32_t index);
    static std::size_t SlotOf(std::uint64_t mnemonic, std::size_t count, std::uint64_t first, std::uint64_t second);

    std::vector<Form> forms_;
    // The forms by mnemonic and operands, open addressing; 0 is a free slot, else
    // the index of the form plus 1.
    std::vector<std::uint32_t> slots_;
    directive_words::PackedSet reserved_;
    directive_words::PackedSet operandWords_;  // the words that forms name as operands
    directive_words::PackedSet restartMnemonics_;
    bool parenthesesReadMemory_ = false;
};

// The sets the program carries: the 8080's and the Z80 forms 8080 code translates into.
const InstructionSet& Builtin8080Set();
const InstructionSet& BuiltinZ80Set();
std::string_view Builtin8080Table();
std::string_view BuiltinZ80Table();

extern template std::optional<Encoding<char>> InstructionSet::Encode(TextView<char>) const;
extern template std::optional<Encoding<char16_t>> InstructionSet::Encode(TextView<char16_t>) const;

}  // namespace mnemora
