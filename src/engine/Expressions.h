// Operand expressions as an assembler reads them: by the operators it knows and how
// tightly each binds (resources/instructions/operators.txt). 8080 assemblers and
// Zilog-syntax ones share the operators' names but not all their levels (HIGH 1234H+1
// is 13H to MACRO-80, 12H to pasmo), so an operand copied as written may change its
// value; the translation writes parentheses where the readings part, and the check of
// a translation compares the two readings, not the two texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LineSplitting.h"

namespace mnemora {

// Whose reading: 8080 assemblers (and MACRO-80 in its Z80 mode), or Zilog-syntax ones.
enum class ExpressionReading : std::uint8_t { I8080, Zilog };

// A plain number as 8080 and Z80 assemblers write it: decimal, or with a suffix H, D,
// O, Q or B, or a prefix 0x, $ or #; blanks left out; -1 when the text is no such number.
template <class Char>
long PlainNumber(TextView<Char> text);
// The same, with a "$" after its first digit left out, as Digital Research's assemblers
// allow for readability (1111$0000B).
template <class Char>
long NumberValue(TextView<Char> text);

// Whether a value has no blank, parenthesis or operator character: one number, name
// or quoted constant, which every reading reads alike (most values are).
template <class Char>
bool IsSingleTerm(TextView<Char> value) {
    for (const Char c : value)
        if (IsBlank(c) || c == Char('(') || c == Char(')') || c == Char('+') || c == Char('-') || c == Char('*') ||
            c == Char('/'))
            return false;
    return true;
}

// The first word of a value, outside quoted constants, that 8080 assemblers read as an
// operator ("HIGH"), or the empty view.
template <class Char>
std::string_view OperatorWordIn(TextView<Char> value);

// An expression read into a tree, numbers by their value, names as written (or as the
// number a caller gives them), every part that holds no name folded into its value in
// 16 bits.
template <class Char>
class Expression {
public:
    // The number a name stands for on the side being read, if any.
    using NameNumber = std::function<std::optional<long>(TextView<Char> name)>;

    // Reads `text`; false when it is no expression of `reading` (a character no
    // expression holds, an operator where a value belongs, parentheses that do not
    // pair) or more than one is made for (parentheses or prefix operators more than 64
    // deep, more than 256 parts). A word the reading knows no operator for is a name
    // there.
    bool Read(TextView<Char> text, ExpressionReading reading, const NameNumber& numberOf = {});

    // Whether two expressions read give the same value for every value of their
    // names: the same tree once parentheses, a "0+" in front and a prefix "+" are set
    // aside, numbers by value and names in any letter case.
    bool SameAs(const Expression& other) const;

    // The value of an expression read that holds no name.
    std::optional<long> Value() const {
        if (root_ < 0 || !nodes_[static_cast<std::size_t>(root_)].constant) return std::nullopt;
        return nodes_[static_cast<std::size_t>(root_)].value;
    }

    // The tree as text, with parentheses around every operation inside another:
    // "(HIGH 1234H)+1".
    std::u16string Grouped() const;

    // The first operator of the expression that `reading` does not know ("NUL"), or
    // the empty view.
    std::string_view UnknownOperator(ExpressionReading reading) const;

    // Where parentheses go into the text read so that `reading` reads it as this tree,
    // whatever the levels of word operators there: around an operation with a word
    // operator inside another operation, around an operation that is an operand of a
    // word operator, around a prefix operation that is the right operand of another,
    // and wherever the levels of `reading` would group it otherwise. Appends each as
    // (position in the text, character), in order.
    void ParenthesesFor(ExpressionReading reading, std::vector<std::pair<std::size_t, char>>& out) const;

private:
    struct Node {
        enum Kind : std::uint8_t { Number, Name, Text, Prefix, Binary } kind = Number;
        std::uint8_t op = 0;         // the operator's row, for Prefix and Binary
        bool parenthesised = false;  // written in parentheses of its own
        bool constant = false;       // holds no name: `value` is its value
        long value = 0;
        std::size_t begin = 0, end = 0;            // where it stands, without parentheses of its own
        std::size_t outerBegin = 0, outerEnd = 0;  // with them
        int left = -1, right = -1;                 // operands (a prefix operation has `left` only)
    };
    static constexpr int kDeepest = 64;
    static constexpr std::size_t kMostParts = 256;
    int ReadOperand();
    int ReadOperandAt(std::size_t begin, std::size_t end, TextView<Char> token, int prefixRow, int binaryRow);
    int ReadOperation(int least);
    int Add(Node node);
    // The node as compared: parentheses, "0+" and a prefix "+" gone.
    int Compared(int node) const;
    bool SameNodes(int a, const Expression& other, int b) const;
    void Group(int node, std::u16string& out) const;
    // Collects the parentheses that `node`, an operand of `parent` (or -1), needs.
    void Parenthesise(int node, int parent, bool rightOperand, ExpressionReading reading, int depth,
                      std::vector<std::pair<std::size_t, int>>& opens,
                      std::vector<std::pair<std::size_t, int>>& closes) const;

    TextView<Char> text_;
    ExpressionReading reading_ = ExpressionReading::I8080;
    const NameNumber* numberOf_ = nullptr;
    std::size_t at_ = 0;
    int depth_ = 0;  // parentheses and prefix operators open
    bool failed_ = false;
    std::vector<Node> nodes_;
    int root_ = -1;
};

// Why a line is not translated: an operator in its value that Zilog-syntax assemblers
// do not all read as 8080 assemblers do.
std::u16string UnknownOperatorProblem(std::string_view word);
// The same for a value with an operator word that the translation cannot read.
std::u16string UnreadableValueProblem(std::string_view word);

extern template class Expression<char>;
extern template class Expression<char16_t>;
extern template long PlainNumber(TextView<char>);
extern template long PlainNumber(TextView<char16_t>);
extern template long NumberValue(TextView<char>);
extern template long NumberValue(TextView<char16_t>);
extern template std::string_view OperatorWordIn(TextView<char>);
extern template std::string_view OperatorWordIn(TextView<char16_t>);

}  // namespace mnemora
