/*
 * Parses an assembler value into a tree of nodes, folding constant parts to 16 bits on the way,
 * and then answers questions about it: whether two values are the same, how one looks fully
 * grouped, and which parentheses keep its meaning under other operator levels. Read comes first;
 * after a failed Read root_ is -1, and the queries give empty or false answers. Nodes hold offsets
 * into the text and the indexes of their operands, and their operators are rows of one table that
 * all expressions share.
 */
#include "engine/Expressions.h"

#include <algorithm>
#include <array>

#include "engine/DialectWords.h"
#include "engine/OperatorTable.h"
#include "engine/WordTable.h"
#include "platform/CodePage1252.h"

namespace mnemora {

namespace {

using Operator = mnemora::OperatorRow;

// The rows, and by the key of an operator the row plus one that it is as a binary ([0])
// or prefix ([1]) operator in each reading, or 0.
struct OperatorIndex {
    std::vector<Operator> rows;
    // Indexed [prefix][reading]. The stored row is one too high so that a zeroed entry means "no
    // operator"; being a byte, it has room for rows 0 to 254.
    WordTable<std::array<std::array<std::uint8_t, 2>, 2>, 64> byKey;
};

const OperatorIndex& Table() {
    // Built once and kept until the program ends, so views of operator words taken from it can be
    // returned to callers. A negative level means that the reading lacks the operator, and its
    // entry stays 0.
    static const OperatorIndex table = [] {
        OperatorIndex read;
        read.rows = BuiltinOperatorTable().operators;
        for (std::size_t row = 0; row < read.rows.size(); ++row)
            for (std::size_t reading = 0; reading < 2; ++reading)
                if (read.rows[row].level[reading] >= 0)
                    read.byKey[KeyOf(std::string_view(read.rows[row].word))][read.rows[row].prefix][reading] =
                        static_cast<std::uint8_t>(row + 1);
        return read;
    }();
    return table;
}

const std::vector<Operator>& Operators() { return Table().rows; }

// `row` must be a real row, not the -1 of RowOf. The result is negative when `reading` does not
// have the operator; otherwise a higher level binds tighter.
int LevelOf(int row, ExpressionReading reading) {
    return Operators()[static_cast<std::size_t>(row)].level[static_cast<std::size_t>(reading)];
}

// The row of the operator a token is in `reading`, as a prefix or a binary operator;
// -1 for none.
template <class Char>
int RowOf(TextView<Char> token, bool prefix, ExpressionReading reading) {
    // The key is made of upper-cased characters, so "and" finds AND.
    const auto* rows = Table().byKey.Find(KeyOf(token));
    return rows ? int((*rows)[prefix][static_cast<std::size_t>(reading)]) - 1 : -1;
}
// Both at once: as a prefix and as a binary operator.
template <class Char>
std::pair<int, int> RowsOf(TextView<Char> token, ExpressionReading reading) {
    const auto* rows = Table().byKey.Find(KeyOf(token));
    if (!rows) return {-1, -1};
    const auto r = static_cast<std::size_t>(reading);
    return {int((*rows)[true][r]) - 1, int((*rows)[false][r]) - 1};
}

template <class Char>
bool IsNameAt(TextView<Char> text, std::size_t i) {
    return i < text.size() && Code(text[i]) < 0x80 && IsNameCharacter(char16_t(Code(text[i])));
}

// The end of the token that starts at `from` (a name or number, a quoted constant, or
// one character); npos for a quote that is never closed.
template <class Char>
std::size_t TokenEnd(TextView<Char> text, std::size_t from) {
    // `from` must lie inside the text, since text[from] is read when no name starts there. Digits
    // and "$" are name characters, so 1111$0000B is one token.
    if (IsNameAt(text, from)) return NameEnd(text, from);
    if (!IsQuote(text[from])) return from + 1;
    return QuotedConstantEnd(text, from);
}

long Masked(long value) { return value & 0xFFFF; }

// The value of an operation on values, in 16 bits as the assemblers compute; nothing
// for a division by zero.
std::optional<long> Apply(const std::string& op, bool prefix, long a, long b) {
    // True has all 16 bits set, so the bitwise NOT, AND and OR work on the results of comparisons
    // too: NOT of true is 0.
    const long truth = 0xFFFF;
    if (prefix) {
        if (op == "HIGH") return a >> 8 & 0xFF;
        if (op == "LOW") return a & 0xFF;
        if (op == "NOT") return Masked(~a);
        if (op == "-") return Masked(-a);
        if (op == "+") return a;
        return std::nullopt;
    }
    if (op == "+") return Masked(a + b);
    if (op == "-") return Masked(a - b);
    if (op == "*") return Masked(a * b);
    if (op == "/") return b == 0 ? std::nullopt : std::optional<long>(a / b);
    if (op == "MOD") return b == 0 ? std::nullopt : std::optional<long>(a % b);
    // Larger counts would push out every bit, and shifting a long by its width or more is
    // undefined, so they are answered without a shift.
    if (op == "SHL") return b > 15 ? 0 : Masked(a << b);
    if (op == "SHR") return b > 15 ? 0 : a >> b;
    if (op == "AND") return a & b;
    if (op == "OR") return a | b;
    if (op == "XOR") return a ^ b;
    if (op == "EQ") return a == b ? truth : 0;
    if (op == "NE") return a != b ? truth : 0;
    if (op == "LT") return a < b ? truth : 0;
    if (op == "LE") return a <= b ? truth : 0;
    if (op == "GT") return a > b ? truth : 0;
    if (op == "GE") return a >= b ? truth : 0;
    return std::nullopt;
}

template <class Char>
void AppendWide(std::u16string& out, TextView<Char> text) {
    if constexpr (sizeof(Char) == 1)
        out.append(cp1252::Decode(text));
    else
        out.append(text);
}

}  // namespace

// Reads a number in one of the notations 0x1F, $1F, #1F, 1FH, 17O, 17Q, 101B, 10D or 10, ignoring
// blanks and letter case; -1 means that the text is no such number. The result is not cut to 16
// bits: 10000H gives 65536, and a caller that needs a word masks it.
template <class Char>
long PlainNumber(TextView<Char> text) {
    char digits[12];
    std::size_t length = 0;
    for (const Char c : text) {
        if (IsBlank(c)) continue;
        if (Code(c) >= 0x80 || length == sizeof digits) return -1;
        digits[length++] = static_cast<char>(UpperAscii(c));
    }
    std::string_view number(digits, length);
    int base = 10;
    // Prefixes are tested before suffixes, so the B of 0x1B is a digit and the value is 27,
    // whereas 1B alone is binary 1.
    if (number.size() > 2 && number.substr(0, 2) == "0X") {
        number.remove_prefix(2), base = 16;
    } else if (!number.empty() && (number[0] == '$' || number[0] == '#')) {
        number.remove_prefix(1), base = 16;
    } else if (!number.empty() && number[0] >= '0' && number[0] <= '9') {
        const char suffix = number.back();
        base = suffix == 'H' ? 16 : suffix == 'O' || suffix == 'Q' ? 8 : suffix == 'B' ? 2 : 10;
        // A last character that is a digit is not in this list and stays part of the number. For
        // 10H the base is 16 and "10" is left, which gives 16.
        if (std::string_view("HOQBD").find(suffix) != std::string_view::npos) number.remove_suffix(1);
    } else {
        return -1;
    }
    // Empty here means a prefix without digits, such as "$" alone.
    if (number.empty() || number.size() > 8) return -1;
    long value = 0;
    for (const char c : number) {
        // 99 is above every base, so a character that is no hexadecimal digit fails the same test
        // as a digit too large for the base, such as the 2 in 12B.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (digit >= base) return -1;
        value = value * base + digit;
    }
    return value;
}

template <class Char>
long NumberValue(TextView<Char> text) {
    const std::size_t first = SkipBlanks(text, 0);
    // A "$" in front is a hexadecimal prefix and must survive, so only text that starts with a
    // digit goes on to have its "$" separators removed.
    if (first == text.size() || Code(text[first]) < '0' || Code(text[first]) > '9') return PlainNumber(text);
    Char digits[16];
    std::size_t length = 0;
    for (const Char d : text)
        if (d != Char('$') && length < std::size(digits)) digits[length++] = d;
    return PlainNumber(TextView<Char>(digits, length));
}

// The first operator spelled as a word, found by scanning tokens without parsing, so it also works
// on a value that Read rejects. Quoted constants are stepped over as a whole: an AND inside quotes
// does not count. The scan ends with an empty result at a quote that is never closed.
template <class Char>
std::string_view OperatorWordIn(TextView<Char> value) {
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t end = TokenEnd(value, i);
        if (end == npos) return {};
        if (IsNameAt(value, i)) {
            const TextView<Char> token = value.substr(i, end - i);
            for (const bool prefix : {true, false})
                if (const int row = RowOf(token, prefix, ExpressionReading::I8080);
                    row >= 0 && Operators()[static_cast<std::size_t>(row)].IsWord())
                    return Operators()[static_cast<std::size_t>(row)].word;
        }
        i = end;
    }
    return {};
}

template <class Char>
bool Expression<Char>::Read(TextView<Char> text, ExpressionReading reading, const NameNumber& numberOf) {
    // All state is reset, so one object can read many values in turn.
    text_ = text;
    reading_ = reading;
    numberOf_ = numberOf ? &numberOf : nullptr;
    at_ = 0;
    depth_ = 0;
    failed_ = false;
    nodes_.clear();
    root_ = ReadOperation(0);
    at_ = SkipBlanks(text_, at_);
    // Text left over is a failure too: "1 2" parses 1 and stops before the 2. Nodes may remain
    // after a failure, which is why the queries test root_ and not nodes_.
    if (failed_ || root_ < 0 || at_ != text_.size()) root_ = -1;
    // The pointer refers to the caller's function and must not outlast this call.
    numberOf_ = nullptr;
    return root_ >= 0;
}

// Appends a node and returns its index, or -1 once kMostParts is reached. Operands must be added
// before their operator, because folding looks at them: for 2+3*4 the product is stored as 12
// first, then the sum as 14.
template <class Char>
int Expression<Char>::Add(Node node) {
    if (nodes_.size() == kMostParts) {
        failed_ = true;
        return -1;
    }
    node.outerBegin = node.begin;
    node.outerEnd = node.end;
    if (node.kind == Node::Prefix || node.kind == Node::Binary) {
        const Node& left = nodes_[static_cast<std::size_t>(node.left)];
        const bool rightConstant = node.right < 0 || nodes_[static_cast<std::size_t>(node.right)].constant;
        if (left.constant && rightConstant) {
            const Operator& op = Operators()[node.op];
            const auto value = Apply(op.word, op.prefix, left.value,
                                     node.right < 0 ? 0 : nodes_[static_cast<std::size_t>(node.right)].value);
            // A division by zero yields no value, so the node stays an ordinary operation and is
            // later compared by its parts.
            node.constant = value.has_value();
            node.value = value.value_or(0);
        }
    }
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
}

// An operand: a value, a prefix operation or an expression in parentheses.
template <class Char>
int Expression<Char>::ReadOperand() {
    const std::size_t begin = SkipBlanks(text_, at_);
    if (begin == text_.size()) return -1;
    const std::size_t end = TokenEnd(text_, begin);
    if (end == npos) return -1;
    const TextView<Char> token = text_.substr(begin, end - begin);
    const auto [prefixRow, binaryRow] = RowsOf(token, reading_);
    const bool opens = token[0] == Char('(') || prefixRow >= 0;
    // Parentheses and prefix operators each recurse into another operand, so a long run of them is
    // stopped here before it can exhaust the stack.
    if (opens && ++depth_ > kDeepest) {
        failed_ = true;
        return -1;
    }
    const int read = ReadOperandAt(begin, end, token, prefixRow, binaryRow);
    if (opens) --depth_;
    return read;
}

// The operand whose first token, `token`, stands at [begin, end); the token is the
// operator of these rows (or -1).
template <class Char>
int Expression<Char>::ReadOperandAt(std::size_t begin, std::size_t end, TextView<Char> token, int prefixRow,
                                    int binaryRow) {
    if (token[0] == Char('(')) {
        at_ = end;
        const int inner = ReadOperation(0);
        const std::size_t close = SkipBlanks(text_, at_);
        if (inner < 0 || close == text_.size() || text_[close] != Char(')')) return -1;
        at_ = close + 1;
        // Parentheses get no node of their own. The inner node keeps its bare span and only its
        // outer span widens: in (1+2)*3 the sum has begin 1 and end 4, but outerBegin 0 and
        // outerEnd 5. With doubled parentheses the outermost pair wins.
        Node& grouped = nodes_[static_cast<std::size_t>(inner)];
        grouped.parenthesised = true;
        grouped.outerBegin = begin;
        grouped.outerEnd = at_;
        return inner;
    }
    if (const int row = prefixRow; row >= 0) {
        at_ = end;
        // The prefix takes in all operators that bind at least as tightly as itself. A prefix of
        // level 3 before A*B+C, with * at 5 and + at 2, covers A*B and leaves +C to the caller.
        const int operand = ReadOperation(LevelOf(row, reading_));
        if (operand < 0) return -1;
        Node node{Node::Prefix, static_cast<std::uint8_t>(row)};
        node.begin = begin;
        node.end = nodes_[static_cast<std::size_t>(operand)].outerEnd;
        node.left = operand;
        return Add(node);
    }
    Node node;
    node.begin = begin;
    node.end = end;
    if (IsQuote(token[0])) {
        node.kind = Node::Text;
    } else if (!IsNameAt(token, 0) || binaryRow >= 0) {
        return -1;
    } else if (Code(token[0]) >= '0' && Code(token[0]) <= '9') {
        const long value = NumberValue(token);
        // A token that starts with a digit but cannot be read as a number is kept as a name, so it
        // can still be compared by its spelling.
        node.kind = value >= 0 ? Node::Number : Node::Name;
        node.constant = value >= 0;
        node.value = Masked(value);
    } else if (const auto value = numberOf_ && !IsPastedName(text_, begin, end) ? (*numberOf_)(token) : std::nullopt) {
        node.kind = Node::Number;
        node.constant = true;
        node.value = Masked(*value);
    } else {
        node.kind = Node::Name;
    }
    at_ = end;
    return Add(node);
}

// Operations whose operators bind at `least` or tighter, grouped from the left.
template <class Char>
int Expression<Char>::ReadOperation(int least) {
    int left = ReadOperand();
    while (left >= 0) {
        const std::size_t begin = SkipBlanks(text_, at_);
        if (begin == text_.size()) break;
        const std::size_t end = TokenEnd(text_, begin);
        const int row = end == npos ? -1 : RowOf(text_.substr(begin, end - begin), false, reading_);
        // at_ still stands before the operator here, so an enclosing call with a lower `least` can
        // take it. If none does, Read finds text left over and fails.
        if (row < 0 || LevelOf(row, reading_) < least) break;
        at_ = end;
        // One level higher makes operators of equal level group from the left: in 8-3-2 the right
        // side of the first "-" stops after 3, and the result is (8-3)-2, which is 3.
        const int right = ReadOperation(LevelOf(row, reading_) + 1);
        if (right < 0) return -1;
        Node node{Node::Binary, static_cast<std::uint8_t>(row)};
        // The outer spans are used so that the operation encloses the parentheses of its operands.
        node.begin = nodes_[static_cast<std::size_t>(left)].outerBegin;
        node.end = nodes_[static_cast<std::size_t>(right)].outerEnd;
        node.left = left;
        node.right = right;
        left = Add(node);
    }
    return left;
}

// Steps past parts that do not change a value, a prefix "+" and a constant 0 added in front, so
// 0+X and +X both compare as X. A zero behind, as in X+0, is not removed.
template <class Char>
int Expression<Char>::Compared(int node) const {
    for (;;) {
        const Node& n = nodes_[static_cast<std::size_t>(node)];
        if (n.kind != Node::Prefix && n.kind != Node::Binary) return node;
        const std::string& op = Operators()[n.op].word;
        if (n.kind == Node::Prefix && op == "+") {
            node = n.left;
        } else if (n.kind == Node::Binary && op == "+" && nodes_[static_cast<std::size_t>(n.left)].constant &&
                   nodes_[static_cast<std::size_t>(n.left)].value == 0 && !n.constant) {
            node = n.right;
        } else {
            return node;
        }
    }
}

template <class Char>
bool Expression<Char>::SameNodes(int a, const Expression& other, int b) const {
    a = Compared(a);
    b = other.Compared(b);
    const Node& x = nodes_[static_cast<std::size_t>(a)];
    const Node& y = other.nodes_[static_cast<std::size_t>(b)];
    // Constants are equal by value however they are written: 10H matches 16 and 2*8. A constant
    // never matches a part that could not be folded.
    if (x.constant || y.constant) return x.constant && y.constant && x.value == y.value;
    if (x.kind != y.kind) return false;
    const TextView<Char> xText = text_.substr(x.begin, x.end - x.begin);
    const TextView<Char> yText = other.text_.substr(y.begin, y.end - y.begin);
    switch (x.kind) {
        case Node::Name:
            return EqualIgnoringAsciiCase(xText, yText);
        // The span includes the quotes and letter case counts, so 'a' and 'A' differ.
        case Node::Text: return xText == yText;
        case Node::Prefix: return x.op == y.op && SameNodes(x.left, other, y.left);
        // Operands are compared in order and nothing is rearranged: A+B does not match B+A, nor
        // A+1+1 match A+2. Parentheses in the source matter only through the tree they formed.
        case Node::Binary:
            return x.op == y.op && SameNodes(x.left, other, y.left) && SameNodes(x.right, other, y.right);
        // Number nodes are constant and were settled above.
        case Node::Number: break;
    }
    return false;
}

template <class Char>
bool Expression<Char>::SameAs(const Expression& other) const {
    return root_ >= 0 && other.root_ >= 0 && SameNodes(root_, other, other.root_);
}

// Writes the tree with parentheses around each operand that is itself an operation, so no operator
// levels are needed to read it: A+B*C becomes A+(B*C) when * binds tighter. Parentheses of the
// source are not copied, and constants appear as written, not folded.
template <class Char>
void Expression<Char>::Group(int node, std::u16string& out) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    const auto operand = [&](int child) {
        const auto kind = nodes_[static_cast<std::size_t>(child)].kind;
        const bool grouped = kind == Node::Prefix || kind == Node::Binary;
        if (grouped) out.push_back(u'(');
        Group(child, out);
        if (grouped) out.push_back(u')');
    };
    if (n.kind != Node::Prefix && n.kind != Node::Binary) {
        AppendWide(out, text_.substr(n.begin, n.end - n.begin));
        return;
    }
    const Operator& op = Operators()[n.op];
    const std::u16string word(op.word.begin(), op.word.end());
    if (n.kind == Node::Binary) {
        operand(n.left);
        // Blanks keep a word operator from running into the names beside it.
        out.append(op.IsWord() ? u" " + word + u" " : word);
    } else {
        out.append(op.IsWord() ? word + u" " : word);
    }
    operand(n.kind == Node::Binary ? n.right : n.left);
}

template <class Char>
std::u16string Expression<Char>::Grouped() const {
    std::u16string out;
    if (root_ >= 0) Group(root_, out);
    return out;
}

// Names an operator of this value that has no level in `reading`. After a successful Read all
// stored nodes belong to the tree, so a plain pass over them is enough; the first hit is in
// storage order, operands before their operators.
template <class Char>
std::string_view Expression<Char>::UnknownOperator(ExpressionReading reading) const {
    for (std::size_t i = 0; root_ >= 0 && i < nodes_.size(); ++i)
        if ((nodes_[i].kind == Node::Prefix || nodes_[i].kind == Node::Binary) && LevelOf(nodes_[i].op, reading) < 0)
            return Operators()[nodes_[i].op].word;
    return {};
}

template <class Char>
void Expression<Char>::Parenthesise(int node, int parent, bool rightOperand, ExpressionReading reading, int depth,
                                    std::vector<std::pair<std::size_t, int>>& opens,
                                    std::vector<std::pair<std::size_t, int>>& closes) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.kind != Node::Prefix && n.kind != Node::Binary) return;
    // The whole value needs no parentheses, and a part that already has them gets no second pair.
    // Its operands are still visited below.
    if (parent >= 0 && !n.parenthesised) {
        const Node& p = nodes_[static_cast<std::size_t>(parent)];
        const int level = LevelOf(n.op, reading), parentLevel = LevelOf(p.op, reading);
        // Word operators are always set apart, whatever their levels, and so is a prefix operator
        // right after a binary one: A*-B becomes A*(-B).
        bool wrap = Operators()[n.op].IsWord() || Operators()[p.op].IsWord() ||
                    (n.kind == Node::Prefix && p.kind == Node::Binary && rightOperand);
        if (!wrap && p.kind == Node::Binary)
            wrap = n.kind == Node::Binary ? (rightOperand ? level <= parentLevel : level < parentLevel)
                                          : parentLevel >= level;
        else if (!wrap)
            wrap = n.kind == Node::Binary && level < parentLevel;
        if (wrap) {
            opens.emplace_back(n.begin, depth);
            closes.emplace_back(n.end, depth);
        }
    }
    Parenthesise(n.left, node, false, reading, depth + 1, opens, closes);
    if (n.kind == Node::Binary) Parenthesise(n.right, node, true, reading, depth + 1, opens, closes);
}

// Appends to `out` the parentheses to insert, in rising order of offset; each goes before the
// character at its offset in the unchanged text. For A-B/C with both operators on one level that
// is "(" at 2 and ")" at 5.
template <class Char>
void Expression<Char>::ParenthesesFor(ExpressionReading reading, std::vector<std::pair<std::size_t, char>>& out) const {
    if (root_ < 0) return;
    std::vector<std::pair<std::size_t, int>> opens, closes;
    Parenthesise(root_, -1, false, reading, 0, opens, closes);
    // At one place an outer "(" goes before an inner one, an inner ")" before an outer.
    std::sort(opens.begin(), opens.end());
    std::sort(closes.begin(), closes.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second > y.second;
    });
    std::size_t o = 0, c = 0;
    while (o < opens.size() || c < closes.size()) {
        // At equal offsets the ")" goes first, so one group ends before the next begins.
        if (c == closes.size() || (o < opens.size() && opens[o].first < closes[c].first))
            out.emplace_back(opens[o++].first, '(');
        else
            out.emplace_back(closes[c++].first, ')');
    }
}

namespace {

// A problem's text: WORD in quotes, then the rest, which closes the quote.
std::u16string QuotedWordProblem(std::string_view word, std::u16string_view rest) {
    std::u16string text(1, u'\'');
    text.append(word.begin(), word.end()).append(rest);
    return text;
}

}  // namespace

std::u16string UnknownOperatorProblem(std::string_view word) {
    return QuotedWordProblem(word,
                             u"' is an operator that Zilog-syntax assemblers do not all read as 8080 assemblers do; "
                             u"translate this line by hand");
}

std::u16string UnreadableValueProblem(std::string_view word) {
    return QuotedWordProblem(word,
                             u"' stands in a value that Zilog-syntax assemblers may group otherwise than 8080 "
                             u"assemblers, and the value cannot be read here; translate this line by hand");
}

// The template bodies are in this source file, so other files can link only against the character
// types instantiated here; another type needs its own lines.
template class Expression<char>;
template class Expression<char16_t>;
template long PlainNumber(TextView<char>);
template long PlainNumber(TextView<char16_t>);
template long NumberValue(TextView<char>);
template long NumberValue(TextView<char16_t>);
template std::string_view OperatorWordIn(TextView<char>);
template std::string_view OperatorWordIn(TextView<char16_t>);

}  // namespace mnemora
