#include "engine/InstructionSet.h"

#include <algorithm>
#include <stdexcept>

#include "platform/CodePage1252.h"

namespace mnemora {

namespace embedded {
extern const unsigned char Instructions8080[];
extern const std::size_t Instructions8080Size;
extern const unsigned char InstructionsZ80[];
extern const std::size_t InstructionsZ80Size;
}  // namespace embedded

namespace {

// A word of up to eight ASCII characters without blanks or quotes, upper-cased and
// packed into a number, first character lowest; 0 for anything else.
template <class Char>
std::uint64_t PackWord(TextView<Char> text) {
    std::uint64_t packed = 0;
    int length = 0;
    for (const Char c : text) {
        if (IsBlank(c)) continue;
        if (Code(c) >= 0x80 || IsQuote(c) || c == Char(0) || length == 8) return 0;
        packed |= std::uint64_t(Code(UpperAscii(c))) << (8 * length++);
    }
    return packed;
}

std::size_t SlotOf(std::uint64_t word) { return (word * 0x9E3779B97F4A7C15ull) >> 56; }

template <class Char>
TextView<Char> WithoutBlanks(TextView<Char> text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The end of the quoted constant that starts at `open`, past its closing quote (a
// doubled quote stands for one and goes on); npos when it is never closed.
template <class Char>
std::size_t QuoteEnd(TextView<Char> text, std::size_t open) {
    const Char quote = text[open];
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != quote) continue;
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return npos;
}

// "(...)" as a whole: the parenthesis that opens it closes at its end.
template <class Char>
bool IsParenthesised(TextView<Char> text) {
    if (text.size() < 2 || text.front() != Char('(') || text.back() != Char(')')) return false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsQuote(text[i])) {
            i = QuoteEnd(text, i);
            if (i == npos) return false;
            --i;
            continue;
        }
        if (text[i] == Char('(')) ++depth;
        if (text[i] == Char(')') && --depth == 0) return i + 1 == text.size();
    }
    return false;
}

int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 99;
}

// A plain number as 8080 and Z80 assemblers write it: decimal, or with a suffix H, D,
// O, Q or B, or a prefix 0x, $ or #; -1 when the text is no such number.
template <class Char>
long PlainNumber(TextView<Char> text) {
    std::u16string digits;
    for (const Char c : text)
        if (!IsBlank(c)) digits.push_back(static_cast<char16_t>(UpperAscii(Code(c) < 0x80 ? c : Char('?'))));
    int base = 10;
    if (digits.size() > 2 && digits[0] == u'0' && digits[1] == u'X') {
        digits.erase(0, 2), base = 16;
    } else if (!digits.empty() && (digits[0] == u'$' || digits[0] == u'#')) {
        digits.erase(0, 1), base = 16;
    } else if (!digits.empty() && DigitValue(digits[0]) < 10) {
        const char16_t suffix = digits.back();
        base = suffix == u'H' ? 16 : suffix == u'O' || suffix == u'Q' ? 8 : suffix == u'B' ? 2 : 10;
        if (suffix == u'H' || suffix == u'O' || suffix == u'Q' || suffix == u'B' || suffix == u'D') digits.pop_back();
    } else {
        return -1;
    }
    if (digits.empty() || digits.size() > 8) return -1;
    long value = 0;
    for (const char16_t c : digits) {
        const int digit = DigitValue(c);
        if (digit >= base) return -1;
        value = value * base + digit;
    }
    return value;
}

// Reads an expression as the comparison sees it: blanks outside quotes left out,
// letters outside quotes upper-cased, and the "0+" that keeps a parenthesised value
// from reading memory passed over.
template <class Char>
class ExpressionReader {
public:
    explicit ExpressionReader(TextView<Char> text) : text_(text) {
        ExpressionReader probe = *this;
        Char first, second, third;
        if (probe.Next(first) && first == Char('0') && probe.Next(second) && second == Char('+')) {
            ExpressionReader rest = probe;
            if (rest.Next(third)) *this = probe;
        }
    }
    bool Next(Char& c) {
        while (at_ < text_.size()) {
            c = text_[at_++];
            if (quote_ != Char(0)) {
                if (c == quote_) quote_ = Char(0);
                return true;
            }
            if (IsBlank(c)) continue;
            if (IsQuote(c)) quote_ = c;
            c = UpperAscii(c);
            return true;
        }
        return false;
    }

private:
    TextView<Char> text_;
    std::size_t at_ = 0;
    Char quote_ = Char(0);
};

template <class Char>
bool SameExpression(TextView<Char> a, TextView<Char> b) {
    ExpressionReader<Char> left(a), right(b);
    for (;;) {
        Char x, y;
        const bool more = left.Next(x);
        if (more != right.Next(y)) return false;
        if (!more) return true;
        if (x != y) return false;
    }
}

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t end = text.find(separator);
        fields.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return fields;
        text.remove_prefix(end + 1);
    }
}

int HexByte(std::string_view text) {
    if (text.size() != 2) return -1;
    const int high = DigitValue(static_cast<char16_t>(UpperAscii(text[0])));
    const int low = DigitValue(static_cast<char16_t>(UpperAscii(text[1])));
    return high < 16 && low < 16 ? high * 16 + low : -1;
}

}  // namespace

template <class Char>
bool SameEncoding(const Encoding<Char>& a, const Encoding<Char>& b) {
    return a.opcodeLength == b.opcodeLength && a.opcode == b.opcode && a.valueWidth == b.valueWidth &&
           (a.valueWidth == 0 || SameExpression(a.value, b.value));
}

template <class Char>
std::u16string DescribeEncoding(const Encoding<Char>& encoding) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string text;
    for (std::size_t i = 0; i < encoding.opcodeLength; ++i) {
        if (i > 0) text.push_back(u' ');
        text.push_back(static_cast<char16_t>(kHex[encoding.opcode[i] >> 4]));
        text.push_back(static_cast<char16_t>(kHex[encoding.opcode[i] & 15]));
    }
    if (encoding.valueWidth == 0) return text;
    text.append(encoding.valueWidth == 1 ? u" n=" : u" nn=");
    if constexpr (sizeof(Char) == 1) text.append(cp1252::Decode(encoding.value));
    else text.append(encoding.value);
    return text;
}

InstructionSet InstructionSet::Parse(std::string_view table) {
    InstructionSet set;
    int lineNumber = 0;
    for (std::string_view line : SplitFields(table, '\n')) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [&](const char* why) {
            throw std::invalid_argument("instruction table, line " + std::to_string(lineNumber) + ": " + why);
        };
        const std::vector<std::string_view> fields = SplitFields(line, '\t');
        if (fields[0] == ".reserved" && fields.size() == 2) {
            for (std::string_view word : SplitFields(fields[1], ','))
                set.reserved_.push_back(PackWord<char>(word));
            continue;
        }
        if (fields.size() != 3) fail("a row holds a mnemonic, operands and bytes, separated by TABs");
        Form form;
        form.mnemonic = PackWord<char>(fields[0]);
        if (form.mnemonic == 0) fail("the mnemonic is no word of up to eight letters");
        int restartAt = -1;
        std::uint8_t valueWidth = 0;
        if (!fields[1].empty()) {
            const std::vector<std::string_view> operands = SplitFields(fields[1], ',');
            if (operands.size() > form.operands.size()) fail("more than two operands");
            for (std::string_view text : operands) {
                Operand& operand = form.operands[form.operandCount++];
                if (text == "n" || text == "nn" || text == "(n)" || text == "(nn)") {
                    operand.kind = text.front() == '(' ? Kind::Memory : Kind::Value;
                    valueWidth = text.find("nn") != std::string_view::npos ? 2 : 1;
                    if (operand.kind == Kind::Memory) set.parenthesesReadMemory_ = true;
                } else if (text == "rstnum" || text == "rstaddr") {
                    operand.kind = text == "rstnum" ? Kind::RestartNumber : Kind::RestartAddress;
                } else {
                    operand.word = PackWord<char>(text);
                    if (operand.word == 0) fail("an operand is no word of up to eight characters");
                }
            }
        }
        for (std::string_view byte : SplitFields(fields[2], ' ')) {
            if (byte == "n" || byte == "nn") {
                form.valueWidth = byte == "n" ? 1 : 2;
                continue;
            }
            if (form.valueWidth != 0) fail("the value goes after the opcode");
            if (form.opcodeLength == form.opcode.size()) fail("more than four opcode bytes");
            if (byte.size() == 6 && byte.substr(2) == "+rst") {
                restartAt = form.opcodeLength;
                byte = byte.substr(0, 2);
            }
            const int value = HexByte(byte);
            if (value < 0) fail("a byte is neither two hex digits nor n, nn or XX+rst");
            form.opcode[form.opcodeLength++] = static_cast<std::uint8_t>(value);
        }
        if (form.opcodeLength == 0) fail("no opcode byte");
        if (form.valueWidth != valueWidth) fail("the bytes and the operands name different values");
        const bool restartOperand = std::any_of(form.operands.begin(), form.operands.begin() + form.operandCount,
                                                [](const Operand& o) {
                                                    return o.kind == Kind::RestartNumber ||
                                                           o.kind == Kind::RestartAddress;
                                                });
        if (restartOperand != (restartAt == 0)) fail("a restart operand goes with a first byte XX+rst");
        set.forms_.push_back(form);
    }
    // Group the forms by mnemonic, keeping their order, and index the groups.
    std::stable_sort(set.forms_.begin(), set.forms_.end(),
                     [](const Form& a, const Form& b) { return a.mnemonic < b.mnemonic; });
    for (std::uint32_t i = 0; i < set.forms_.size();) {
        std::uint32_t end = i;
        while (end < set.forms_.size() && set.forms_[end].mnemonic == set.forms_[i].mnemonic) ++end;
        std::size_t slot = SlotOf(set.forms_[i].mnemonic);
        while (set.ranges_[slot].mnemonic != 0) slot = (slot + 1) % set.ranges_.size();
        set.ranges_[slot] = {set.forms_[i].mnemonic, i, end - i};
        i = end;
    }
    return set;
}

bool InstructionSet::IsReserved(std::uint64_t word) const {
    return word != 0 && std::find(reserved_.begin(), reserved_.end(), word) != reserved_.end();
}

template <class Char>
bool InstructionSet::Fits(const Operand& operand, TextView<Char> text, std::uint64_t word, TextView<Char>& value,
                          int& restart) const {
    switch (operand.kind) {
        case Kind::Word: return word != 0 && word == operand.word;
        case Kind::Value:
            if (IsReserved(word) || (parenthesesReadMemory_ && IsParenthesised(text))) return false;
            value = text;
            return true;
        case Kind::Memory: {
            if (!IsParenthesised(text)) return false;
            const TextView<Char> inner = WithoutBlanks(text.substr(1, text.size() - 2));
            if (inner.empty() || IsReserved(PackWord(inner))) return false;
            value = inner;
            return true;
        }
        case Kind::RestartNumber: {
            const long number = PlainNumber(text);
            restart = static_cast<int>(number * 8);
            return number >= 0 && number <= 7;
        }
        case Kind::RestartAddress: {
            const long number = PlainNumber(text);
            restart = static_cast<int>(number);
            return number >= 0 && number <= 0x38 && number % 8 == 0;
        }
    }
    return false;
}

template <class Char>
std::optional<Encoding<Char>> InstructionSet::Encode(TextView<Char> statement) const {
    const std::size_t start = SkipBlanks(statement, 0);
    std::size_t end = start;
    while (end < statement.size() && !IsBlank(statement[end]) && statement[end] != Char(';')) ++end;
    const std::uint64_t mnemonic = PackWord(statement.substr(start, end - start));
    if (mnemonic == 0) return std::nullopt;
    std::size_t slot = SlotOf(mnemonic);
    while (ranges_[slot].mnemonic != 0 && ranges_[slot].mnemonic != mnemonic) slot = (slot + 1) % ranges_.size();
    const Range& range = ranges_[slot];
    if (range.mnemonic == 0) return std::nullopt;

    // The operands: split at commas outside quotes, up to the comment.
    std::array<TextView<Char>, 3> operands;
    std::size_t count = 0;
    std::size_t from = end;
    std::size_t i = end;
    for (;; ++i) {
        const bool last = i == statement.size() || statement[i] == Char(';');
        if (!last && IsQuote(statement[i])) {
            i = QuoteEnd(statement, i);
            if (i == npos) return std::nullopt;
            --i;
            continue;
        }
        if (!last && statement[i] != Char(',')) continue;
        const TextView<Char> operand = WithoutBlanks(statement.substr(from, i - from));
        if (operand.empty() && (count > 0 || !last)) return std::nullopt;
        if (!operand.empty()) {
            if (count == operands.size()) return std::nullopt;
            operands[count++] = operand;
        }
        if (last) break;
        from = i + 1;
    }
    std::array<std::uint64_t, 2> words{};
    if (count > words.size()) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k) words[k] = PackWord(operands[k]);

    for (std::uint32_t f = range.first; f < range.first + range.count; ++f) {
        const Form& form = forms_[f];
        if (form.operandCount != count) continue;
        Encoding<Char> encoding;
        int restart = 0;
        bool fits = true;
        for (std::size_t k = 0; k < count && fits; ++k)
            fits = Fits(form.operands[k], operands[k], words[k], encoding.value, restart);
        if (!fits) continue;
        encoding.opcode = form.opcode;
        encoding.opcode[0] = static_cast<std::uint8_t>(encoding.opcode[0] + restart);
        encoding.opcodeLength = form.opcodeLength;
        encoding.valueWidth = form.valueWidth;
        return encoding;
    }
    return std::nullopt;
}

template std::optional<Encoding<char>> InstructionSet::Encode(TextView<char>) const;
template std::optional<Encoding<char16_t>> InstructionSet::Encode(TextView<char16_t>) const;
template bool SameEncoding(const Encoding<char>&, const Encoding<char>&);
template bool SameEncoding(const Encoding<char16_t>&, const Encoding<char16_t>&);
template std::u16string DescribeEncoding(const Encoding<char>&);
template std::u16string DescribeEncoding(const Encoding<char16_t>&);

std::string_view Builtin8080Table() {
    return {reinterpret_cast<const char*>(embedded::Instructions8080), embedded::Instructions8080Size};
}

std::string_view BuiltinZ80Table() {
    return {reinterpret_cast<const char*>(embedded::InstructionsZ80), embedded::InstructionsZ80Size};
}

const InstructionSet& Builtin8080Set() {
    static const InstructionSet set = InstructionSet::Parse(Builtin8080Table());
    return set;
}

const InstructionSet& BuiltinZ80Set() {
    static const InstructionSet set = InstructionSet::Parse(BuiltinZ80Table());
    return set;
}

}  // namespace mnemora
