#include "engine/InstructionSet.h"

#include <algorithm>
#include <bit>
#include <span>
#include <stdexcept>

#include "embedded/Instructions8080.h"
#include "embedded/InstructionsZ80.h"
#include "engine/DialectWords.h"
#include "engine/Expressions.h"
#include "engine/TableFields.h"
#include "platform/CodePage1252.h"

namespace mnemora {

namespace {

// No name that a set gives a value is longer (PSW, LHLD).
constexpr std::size_t kLongestValued = 4;

// Per byte, what it is to the scan of a statement: its upper-case form when it can
// stand in a word, 0 when it cannot (NUL, anything beyond ASCII), or one of the
// separators below.
constexpr unsigned char kBlankByte = 0xFF, kCommaByte = 0xFE, kCommentByte = 0xFD, kQuoteByte = 0xFC;
// The four separators lie above every ASCII code, so one comparison with kQuoteByte tells them
// from word characters, whose bytes are at most 7FH. They are written after the loop because the
// loop first gives those characters their own codes.
constexpr std::array<unsigned char, 256> kWordBytes = [] {
    std::array<unsigned char, 256> bytes{};
    for (int c = 1; c < 128; ++c) bytes[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    bytes['\''] = bytes['"'] = kQuoteByte;
    bytes['\t'] = bytes[' '] = kBlankByte;
    bytes[','] = kCommaByte;
    bytes[';'] = kCommentByte;
    return bytes;
}();

// A character beyond the 256 entries counts as 0, so a wide character never indexes outside the
// table.
template <class Char>
unsigned char WordByte(Char c) {
    return Code(c) < kWordBytes.size() ? kWordBytes[Code(c)] : 0;
}

// A word of up to eight ASCII characters without quotes or separators, blanks left
// out, upper-cased and packed into a number, first character lowest; 0 for anything
// else.
template <class Char>
WordKey PackWord(TextView<Char> text) {
    std::uint64_t packed = 0;
    int shift = 0;
    for (const Char c : text) {
        const unsigned char byte = WordByte(c);
        if (byte == kBlankByte) continue;
        // The test for 64 comes before the shift: a ninth character would shift by the full width
        // of the number, which C++ leaves undefined. "ld" packs to 444CH, L (4CH) in the low byte
        // and D (44H) above it, and "( HL )" packs like "(HL)".
        if (byte == 0 || byte >= kQuoteByte || shift == 64) return 0;
        packed |= std::uint64_t(byte) << shift;
        shift += 8;
    }
    return packed;
}

// "(...)" as a whole: the parenthesis that opens it closes at its end.
template <class Char>
bool IsParenthesised(TextView<Char> text) {
    if (text.size() < 2 || text.front() != Char('(') || text.back() != Char(')')) return false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsQuote(text[i])) {
            i = QuotedConstantEnd(text, i);
            if (i == npos) return false;
            --i;
            continue;
        }
        if (text[i] == Char('(')) ++depth;
        if (text[i] == Char(')') && --depth == 0) return i + 1 == text.size();
    }
    return false;
}

// Expects upper case. 99 lies above every base in use, so a test against the base refuses a
// character that is no digit along with a digit too large for it.
int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 99;
}

// The number the side's set gives a name, unless the source defines that name itself.
template <class Char>
std::optional<InstructionSet::NameValue> NumberOf(TextView<Char> name, NameReading names) {
    if (names.set == nullptr) return std::nullopt;
    const auto named = names.set->ValueOfName(name);
    if (!named || names.defined == nullptr || !*names.defined) return named;
    // The name is widened and upper-cased because the `defined` callback takes UTF-16 names in
    // upper case. It is asked last, once the set is known to number the name.
    std::u16string upper(name.size(), u' ');
    std::transform(name.begin(), name.end(), upper.begin(), [](Char c) { return char16_t(Code(UpperAscii(c))); });
    return (*names.defined)(upper) ? std::nullopt : named;
}

// Reads a value as the comparison sees it, a token at a time: blanks outside quotes
// left out, a number by its value, a name upper-cased (or by its value, where the
// side's set gives it one), a quoted constant as written, any other character as
// itself. The "0+" that keeps a parenthesised value from reading memory is passed over.
template <class Char>
class ValueReader {
public:
    struct Token {
        enum Kind { End, Number, Name, Other } kind = End;
        long number = 0;
        TextView<Char> text;
    };

    // Looks ahead on copies and moves this reader only when a zero, a "+" and something more are
    // found. So "0+(5)" reads like "(5)", while "0+" alone keeps its two tokens. The tokens are
    // views into the text, which must outlive them.
    ValueReader(TextView<Char> text, NameReading names) : text_(text), names_(names) {
        ValueReader probe = *this;
        const Token first = probe.Next();
        const Token plus = first.kind == Token::Number && first.number == 0 ? probe.Next() : Token{};
        if (plus.kind == Token::Other && plus.text.size() == 1 && plus.text[0] == Char('+')) {
            ValueReader rest = probe;
            if (rest.Next().kind != Token::End) *this = probe;
        }
    }

    Token Next() {
        Token token;
        at_ = SkipBlanks(text_, at_);
        if (at_ == text_.size()) return token;
        const std::size_t start = at_;
        const Char c = text_[at_];
        if (IsQuote(c)) {
            const std::size_t close = ClosingQuote(text_, at_);
            at_ = close == npos ? text_.size() : close + 1;
            token.kind = Token::Other;
        } else if (NameEnd(text_, at_) > at_) {
            at_ = NameEnd(text_, at_);
            token.kind = Token::Name;
        } else {
            ++at_;
            token.kind = Token::Other;
        }
        token.text = text_.substr(start, at_ - start);
        if (token.kind != Token::Name) return token;
        if (Code(c) >= '0' && Code(c) <= '9') {
            const long value = NumberValue(token.text);
            if (value >= 0) token.kind = Token::Number, token.number = value;
        } else if (names_.set != nullptr && !IsPastedName(text_, start, at_)) {
            if (const auto named = NumberOf(token.text, names_))
                token.kind = Token::Number, token.number = named->value;
        }
        return token;
    }

private:
    TextView<Char> text_;
    NameReading names_;
    std::size_t at_ = 0;
};

template <class Char>
bool SameToken(const typename ValueReader<Char>::Token& x, const typename ValueReader<Char>::Token& y) {
    using Token = typename ValueReader<Char>::Token;
    if (x.kind != y.kind) return false;
    switch (x.kind) {
        case Token::End: return true;
        case Token::Number: return x.number == y.number;
        case Token::Name:
            return EqualIgnoringAsciiCase(x.text, y.text);
        case Token::Other: return x.text == y.text;
    }
    return false;
}

// Whether a value holds a name to which `names` gives a number.
template <class Char>
bool HoldsNumberedName(TextView<Char> value, NameReading names) {
    if (names.set == nullptr) return false;
    for (std::size_t i = 0; i < value.size();) {
        if (IsQuote(value[i])) {
            const std::size_t close = ClosingQuote(value, i);
            i = close == npos ? value.size() : close + 1;
            continue;
        }
        const std::size_t end = NameEnd(value, i);
        if (end == i) {
            ++i;
            continue;
        }
        const TextView<Char> name = value.substr(i, end - i);
        if (name.size() <= kLongestValued && (Code(name[0]) < '0' || Code(name[0]) > '9') &&
            !IsPastedName(value, i, end) && NumberOf(name, names))
            return true;
        i = end;
    }
    return false;
}

// The values token by token, for what is no expression either side reads.
template <class Char>
bool SameTokens(TextView<Char> a, NameReading aNames, TextView<Char> b, NameReading bNames) {
    ValueReader<Char> left(a, aNames), right(b, bNames);
    for (;;) {
        const auto x = left.Next();
        const auto y = right.Next();
        if (!SameToken<Char>(x, y)) return false;
        if (x.kind == ValueReader<Char>::Token::End) return true;
    }
}

// A value as its side's assembler reads it, its names numbered as the side numbers them.
// The reading is held by reference: a copy is too big for std::function to keep without
// an allocation.
template <class Char>
bool ReadValue(TextView<Char> text, NameReading names, Expression<Char>& expression) {
    const typename Expression<Char>::NameNumber numberOf = [&names](TextView<Char> name) -> std::optional<long> {
        if (const auto named = NumberOf(name, names)) return named->value;
        return std::nullopt;
    };
    return expression.Read(text, names.reading, numberOf);
}

}  // namespace

template <class Char>
bool SameValue(TextView<Char> a, NameReading aNames, TextView<Char> b, NameReading bNames) {
    // Most translations copy the value as written: then, where both sides read it
    // alike, only a name that one side numbers and the other does not can tell them
    // apart.
    if (a == b && (aNames.reading == bNames.reading || IsSingleTerm(a)))
        return !HoldsNumberedName(a, aNames) && !HoldsNumberedName(b, bNames);
    // Otherwise the readings are compared: the same tree, whatever the text.
    // Kept from value to value, so that reading one allocates nothing.
    thread_local Expression<Char> left, right;
    const bool readLeft = ReadValue(a, aNames, left), readRight = ReadValue(b, bNames, right);
    if (readLeft && readRight) return left.SameAs(right);
    // What one side reads and the other cannot is no proof; nor are like tokens where
    // the readings may group an operator word apart.
    if (aNames.reading != bNames.reading && (readLeft != readRight || !OperatorWordIn(a).empty())) return false;
    return SameTokens(a, aNames, b, bNames);
}


// Takes 0 to 0FFFFH, as no more than four hex digits are written. Values below ten become a bare
// digit; the others get an H and, when they would begin with a letter, a leading 0, without which
// an assembler would read a name. So 10 becomes 0AH, 128 becomes 80H and 198 becomes 0C6H.
std::u16string WriteValue(int value, bool lower) {
    if (value < 10) return std::u16string(1, static_cast<char16_t>(u'0' + value));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string text;
    for (int shift = 12; shift >= 0; shift -= 4)
        if (value >> shift != 0 || shift == 0) text.push_back(static_cast<char16_t>(kHex[(value >> shift) & 15]));
    if (text.front() > u'9') text.insert(0, 1, u'0');
    text.push_back(u'H');
    if (lower) std::transform(text.begin(), text.end(), text.begin(), LowerAscii<char16_t>);
    return text;
}

namespace {

// Accepts exactly two hex digits in either case; -1 for anything else, which Parse reports as an
// error.
int HexByte(std::string_view text) {
    if (text.size() != 2) return -1;
    const int high = DigitValue(static_cast<char16_t>(UpperAscii(text[0])));
    const int low = DigitValue(static_cast<char16_t>(UpperAscii(text[1])));
    return high < 16 && low < 16 ? high * 16 + low : -1;
}

}  // namespace

template <class Char>
bool SameEncoding(const Encoding<Char>& a, NameReading aNames, const Encoding<Char>& b, NameReading bNames) {
    return SameForm(a, b) && (a.valueWidth == 0 || SameValue(a.value, aNames, b.value, bNames));
}

template <class Char>
std::u16string DescribeEncoding(const Encoding<Char>& encoding, NameReading names) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string text;
    for (std::size_t i = 0; i < encoding.opcodeLength; ++i) {
        if (i > 0) text.push_back(u' ');
        text.push_back(static_cast<char16_t>(kHex[encoding.opcode[i] >> 4]));
        text.push_back(static_cast<char16_t>(kHex[encoding.opcode[i] & 15]));
    }
    if (encoding.valueWidth == 0) return text;
    text.append(encoding.valueWidth == 1 ? u" n=" : u" nn=");
    if constexpr (sizeof(Char) == 1)
        text.append(cp1252::Decode(encoding.value));
    else
        text.append(encoding.value);
    if (names.set == nullptr) return text;
    std::u16string valued;
    ValueReader<Char> reader(encoding.value, {});
    for (auto token = reader.Next(); token.kind != ValueReader<Char>::Token::End; token = reader.Next()) {
        if (token.kind != ValueReader<Char>::Token::Name) continue;
        const auto start = static_cast<std::size_t>(token.text.data() - encoding.value.data());
        if (IsPastedName(encoding.value, start, start + token.text.size())) continue;
        const auto named = NumberOf(token.text, names);
        if (!named) continue;
        valued.append(valued.empty() ? u" (" : u", ");
        for (const Char c : token.text) valued.push_back(char16_t(Code(UpperAscii(c))));
        valued.append(u"=").append(WriteValue(named->value, false));
    }
    if (!valued.empty()) text.append(valued).push_back(u')');
    return text;
}

InstructionSet InstructionSet::Parse(std::string_view table) {
    InstructionSet set;
    // A form per line at most: room for all of them at once, with twice as many slots
    // as forms at least, so that a probe ends soon.
    const auto lines = static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')) + 1;
    set.forms_.reserve(lines);
    set.slots_.assign(std::bit_ceil(2 * lines), 0);
    int lineNumber = 0;
    bool mnemonicValues = false;
    for (std::string_view line : Fields(table, '\n')) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [&](const char* why) {
            throw std::invalid_argument("instruction table, line " + std::to_string(lineNumber) + ": " + why);
        };
        std::array<std::string_view, 3> fields;
        const std::size_t fieldCount = Fields(line, '\t').Take(fields);
        if (fields[0] == ".values" && fieldCount == 2) {
            for (std::string_view pair : Fields(fields[1], ',')) {
                const std::size_t equals = pair.find('=');
                const std::uint64_t name = PackWord<char>(pair.substr(0, equals));
                if (equals == std::string_view::npos || name == 0 || pair.size() != equals + 2 ||
                    pair[equals + 1] < '0' || pair[equals + 1] > '7')
                    fail("a value is written NAME=digit");
                set.nameValues_[name] = {pair[equals + 1] - '0', true};
                set.hasNameValues_ = true;
                set.registerWords_.emplace_back(pair.substr(0, equals), pair[equals + 1] - '0');
            }
            continue;
        }
        if (fields[0] == ".mnemonic-values" && fieldCount == 1) {
            mnemonicValues = true;
            continue;
        }
        if (fields[0] == ".reserved" && fieldCount == 2) {
            for (std::string_view word : Fields(fields[1], ',')) {
                if (word.size() > kLongestReserved) fail("a reserved word has more than three characters");
                set.reserved_.Insert(PackWord<char>(word));
            }
            continue;
        }
        if (fields[0] == ".other-mnemonics" && fieldCount == 2) {
            for (std::string_view word : Fields(fields[1], ',')) {
                const WordKey mnemonic = PackWord<char>(word);
                if (mnemonic == 0) fail("a mnemonic is no word of up to eight letters");
                set.otherMnemonics_.Insert(mnemonic);
            }
            continue;
        }
        if (fieldCount != 3) fail("a row holds a mnemonic, operands and bytes, separated by TABs");
        Form form;
        form.mnemonic = PackWord<char>(fields[0]);
        if (form.mnemonic == 0) fail("the mnemonic is no word of up to eight letters");
        int restartAt = -1;
        std::uint8_t valueWidth = 0;
        bool restartOperand = false;
        if (!fields[1].empty()) {
            std::array<std::string_view, 2> operands;
            const std::size_t operandCount = Fields(fields[1], ',').Take(operands);
            if (operandCount > operands.size()) fail("more than two operands");
            for (std::string_view text : std::span(operands).first(operandCount)) {
                std::uint64_t& operand = form.operands[form.operandCount++];
                if (text == "n" || text == "nn" || text == "(n)" || text == "(nn)") {
                    operand = text.front() == '(' ? kMemory : kValue;
                    valueWidth = text.find("nn") != std::string_view::npos ? 2 : 1;
                    set.operandPlaces_[form.mnemonic].values |= 1u << (form.operandCount - 1);
                    if (operand == kMemory) set.parenthesesReadMemory_ = true;
                } else if (text == "rstnum" || text == "rstaddr") {
                    operand = text == "rstnum" ? kRestartNumber : kRestartAddress;
                    restartOperand = true;
                    set.operandPlaces_[form.mnemonic].values |= 1u << (form.operandCount - 1);
                } else {
                    operand = PackWord<char>(text);
                    if (operand == 0) fail("an operand is no word of up to eight characters");
                    if (!set.operandWords_.Contains(operand)) set.operandWords_.Insert(operand);
                    set.operandPlaces_[form.mnemonic].registers |= 1u << (form.operandCount - 1);
                }
            }
        }
        for (std::string_view byte : Fields(fields[2], ' ')) {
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
        if (restartOperand != (restartAt == 0)) fail("a restart operand goes with a first byte XX+rst");
        if (restartOperand && !set.restartMnemonics_.Contains(form.mnemonic))
            set.restartMnemonics_.Insert(form.mnemonic);
        if (set.Find(form.mnemonic, form.operandCount, form.operands[0], form.operands[1])) fail("the same form twice");
        if (!set.mnemonics_.Contains(form.mnemonic)) set.mnemonics_.Insert(form.mnemonic);
        set.forms_.push_back(form);
        set.Insert(static_cast<std::uint32_t>(set.forms_.size() - 1));
    }
    // An operand word in parentheses, (HL), makes the word in them no value either.
    set.reserved_.ForEach([&set](WordKey word, bool) { set.nonValues_.Insert(word); });
    set.operandWords_.ForEach([&set](WordKey word, bool) {
        set.nonValues_.Insert(word);
        const int last = (std::bit_width(word) - 1) / 8;
        if ((word & 0xFF) == '(' && (word >> 8 * last) == ')' && last > 1)
            set.nonValues_.Insert((word & ~(std::uint64_t(0xFF) << 8 * last)) >> 8);
    });
    // An instruction name stands for the first byte of its form with all register
    // fields zero, which is the least first byte of its forms.
    if (mnemonicValues)
        for (const Form& form : set.forms_) {
            const NameValue* known = set.nameValues_.Find(form.mnemonic);
            if (!known)
                set.nameValues_[form.mnemonic] = {form.opcode[0], false};
            else if (!known->isRegister)
                set.nameValues_[form.mnemonic].value = std::min<int>(known->value, form.opcode[0]);
            set.hasNameValues_ = true;
        }
    return set;
}

template <class Char>
std::optional<InstructionSet::NameValue> InstructionSet::ValueOfName(TextView<Char> name) const {
    if (!hasNameValues_ || name.size() > kLongestValued) return std::nullopt;
    const std::uint64_t word = PackWord(name);
    const NameValue* found = word == 0 ? nullptr : nameValues_.Find(word);
    if (!found) return std::nullopt;
    return *found;
}

template <class Char>
unsigned InstructionSet::ValueOperands(TextView<Char> mnemonic) const {
    return PlacesOf(mnemonic).values;
}

template <class Char>
bool InstructionSet::IsReservedName(TextView<Char> name) const {
    return IsReserved(PackWord(name));
}

template <class Char>
bool InstructionSet::IsMnemonic(TextView<Char> name) const {
    const std::uint64_t word = PackWord(name);
    return word != 0 && mnemonics_.Contains(word);
}

template <class Char>
InstructionSet::OperandPlaces InstructionSet::PlacesOf(TextView<Char> mnemonic) const {
    const std::uint64_t word = PackWord(mnemonic);
    const OperandPlaces* found = word == 0 ? nullptr : operandPlaces_.Find(word);
    return found ? *found : OperandPlaces{};
}

template <class Char>
std::string_view InstructionSet::RegisterWordOf(TextView<Char> mnemonic, std::size_t operand, int value) const {
    const std::uint64_t packed = PackWord(mnemonic);
    if (packed == 0 || operand >= 2) return {};
    for (const auto& [text, wordValue] : registerWords_) {
        if (wordValue != value) continue;
        const std::uint64_t word = PackWord<char>(text);
        for (const Form& form : forms_)
            if (form.mnemonic == packed && operand < form.operandCount && form.operands[operand] == word) return text;
    }
    return {};
}

// Insert and Find must pass the same four keys to reach the same slot. The upper half of the
// product is used, since its low bits depend on just the low bits of the keys, which is the first
// letter of a packed word. The caller masks the result to the table size.
std::size_t InstructionSet::SlotOf(std::uint64_t mnemonic, std::size_t count, std::uint64_t first,
                                   std::uint64_t second) {
    std::uint64_t hash = mnemonic * 0x9E3779B97F4A7C15ull;
    hash = (hash ^ (first + count)) * 0xC2B2AE3D27D4EB4Full;
    hash = (hash ^ second) * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(hash >> 32);
}

// Takes the next free slot after the form's own, wrapping at the end. It ends because Parse keeps
// at least half of the slots free. A slot holds the index plus one, so that 0 can mean free.
void InstructionSet::Insert(std::uint32_t index) {
    const Form& form = forms_[index];
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = SlotOf(form.mnemonic, form.operandCount, form.operands[0], form.operands[1]) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = index + 1;
}

// Follows the same path as Insert and may stop at the first free slot, as forms are never removed.
// The pointer returned is into forms_, which can move while Parse is still adding rows.
const InstructionSet::Form* InstructionSet::Find(std::uint64_t mnemonic, std::size_t count, std::uint64_t first,
                                                 std::uint64_t second) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = SlotOf(mnemonic, count, first, second) & mask; slots_[slot] != 0;
         slot = (slot + 1) & mask) {
        const Form& form = forms_[slots_[slot] - 1];
        if (form.mnemonic == mnemonic && form.operandCount == count && form.operands[0] == first &&
            form.operands[1] == second)
            return &form;
    }
    return nullptr;
}

bool InstructionSet::IsReserved(std::uint64_t word) const {
    // Register names are short: most words are ruled out by their length alone.
    return word != 0 && (word >> 8 * kLongestReserved) == 0 && reserved_.Contains(word);
}

// The ways an operand can be read, words first: a register word of the table is no
// value where the table reserves it. Inlined into Encode, which calls it for every
// operand of every statement verified: the call alone cost a tenth of an encoding.
template <class Char>
[[gnu::always_inline]] inline std::size_t InstructionSet::Readings(
    TextView<Char> text, std::uint64_t word, bool restart, const OperandValue* registers,
    std::array<Reading<Char>, kMostReadings>& readings) const {
    std::size_t count = 0;
    if (word != 0 && operandWords_.Contains(word)) {
        readings[count++] = {word, nullptr, 0, 0};
    } else if (registers != nullptr && *registers) {
        // The register words of the operand's value: B for 0, M, SP and PSW for 6.
        std::optional<int> value;
        if constexpr (sizeof(Char) == 1)
            value = (*registers)(cp1252::Decode(text));
        else
            value = (*registers)(text);
        // Room is kept for the readings below: a value and two restarts.
        if (value)
            for (const auto& [name, named] : registerWords_)
                if (named == *value && count + 3 < readings.size())
                    readings[count++] = {PackWord<char>(name), nullptr, 0, 0};
    }
    if (parenthesesReadMemory_ && IsParenthesised(text)) {
        const TextView<Char> inner = WithoutBlanks(text.substr(1, text.size() - 2));
        if (!inner.empty() && !IsReserved(PackWord(inner)))
            readings[count++] = {kMemory, inner.data(), static_cast<std::uint32_t>(inner.size()), 0};
    } else if (!IsReserved(word)) {
        readings[count++] = {kValue, text.data(), static_cast<std::uint32_t>(text.size()), 0};
    }
    if (restart) {
        long number = PlainNumber(text);
        if (const auto named = number < 0 ? ValueOfName(text) : std::nullopt) number = named->value;  // RST B
        if (number >= 0 && number <= 7) readings[count++] = {kRestartNumber, nullptr, 0, static_cast<int>(number * 8)};
        if (number >= 0 && number <= 0x38 && number % 8 == 0)
            readings[count++] = {kRestartAddress, nullptr, 0, static_cast<int>(number)};
    }
    return count;
}

// One pass over the statement: the mnemonic packed, then each operand found between
// commas outside quotes, up to the comment, with its word packed on the way.
template <class Char>
std::optional<Encoding<Char>> InstructionSet::Encode(TextView<Char> statement, const OperandValue* registers) const {
    const std::size_t size = statement.size();
    std::size_t i = SkipBlanks(statement, 0);
    std::uint64_t mnemonic = 0;
    for (int shift = 0; i < size; ++i, shift += 8) {
        const unsigned char byte = WordByte(statement[i]);
        if (byte == kBlankByte || byte == kCommentByte) break;
        if (byte == 0 || byte >= kQuoteByte || shift == 64) return std::nullopt;
        mnemonic |= std::uint64_t(byte) << shift;
    }
    if (mnemonic == 0) return std::nullopt;

    // Each operand: where it begins and ends (blanks around it left out) and its word,
    // packed while `shift` stays within 64 bits; more (or a byte no word holds) makes
    // it no word.
    constexpr int kNoWord = 128;
    std::array<std::size_t, 2> begins{}, ends{};
    std::array<std::uint64_t, 2> words{};
    std::size_t count = 0;
    std::size_t begin = npos, end = 0;
    std::uint64_t packed = 0;
    int shift = 0;
    for (;; ++i) {
        const unsigned char byte = i < size ? WordByte(statement[i]) : kCommentByte;
        if (byte < kQuoteByte) {
            if (begin == npos) begin = i;
            end = i + 1;
            if (byte != 0 && shift < 64) packed |= std::uint64_t(byte) << shift;
            shift = byte != 0 && shift < 64 ? shift + 8 : kNoWord;
            continue;
        }
        if (byte == kBlankByte) continue;
        if (byte == kQuoteByte) {
            const std::size_t close = QuotedConstantEnd(statement, i);
            if (close == npos) return std::nullopt;
            if (begin == npos) begin = i;
            end = close;
            shift = kNoWord;
            i = close - 1;
            continue;
        }
        // A comma, or the end of the code.
        if (begin == npos) {
            if (count > 0 || byte == kCommaByte) return std::nullopt;  // an empty operand
            break;
        }
        if (count == words.size()) return std::nullopt;
        begins[count] = begin;
        ends[count] = end;
        words[count++] = shift <= 64 ? packed : 0;
        if (byte == kCommentByte) break;
        begin = npos;
        packed = 0;
        shift = 0;
    }

    const bool restart = restartMnemonics_.Contains(mnemonic);
    // Only an operand where a form names a register can stand for one.
    const OperandPlaces* places = registers != nullptr ? operandPlaces_.Find(mnemonic) : nullptr;
    std::array<std::array<Reading<Char>, kMostReadings>, 2> readings;
    // Filled for every operand; a missing one reads as 0.
    std::array<std::size_t, 2> readingCount{1, 1};
    readings[0][0].operand = readings[1][0].operand = 0;
    for (std::size_t k = 0; k < count; ++k)
        readingCount[k] =
            Readings(TextView<Char>(statement.data() + begins[k], ends[k] - begins[k]), words[k], restart,
                     places != nullptr && (places->registers >> k & 1) ? registers : nullptr, readings[k]);
    for (std::size_t a = 0; a < readingCount[0]; ++a)
        for (std::size_t b = 0; b < readingCount[1]; ++b) {
            const Reading<Char>& first = readings[0][a];
            const Reading<Char>& second = readings[1][b];
            const Form* form = Find(mnemonic, count, first.operand, second.operand);
            if (!form) continue;
            Encoding<Char> encoding;
            encoding.opcode = form->opcode;
            encoding.opcodeLength = form->opcodeLength;
            encoding.valueWidth = form->valueWidth;
            for (std::size_t k = 0; k < count; ++k) {
                const Reading<Char>& reading = k == 0 ? first : second;
                if (reading.operand == kValue || reading.operand == kMemory)
                    encoding.value = {reading.value, reading.length};
                encoding.opcode[0] = static_cast<std::uint8_t>(encoding.opcode[0] + reading.restart);
            }
            return encoding;
        }
    return std::nullopt;
}

template std::optional<Encoding<char>> InstructionSet::Encode(TextView<char>, const OperandValue*) const;
template std::optional<Encoding<char16_t>> InstructionSet::Encode(TextView<char16_t>, const OperandValue*) const;
template bool SameValue(TextView<char>, NameReading, TextView<char>, NameReading);
template bool SameEncoding(const Encoding<char>&, NameReading, const Encoding<char>&, NameReading);
template bool SameEncoding(const Encoding<char16_t>&, NameReading, const Encoding<char16_t>&, NameReading);
template std::u16string DescribeEncoding(const Encoding<char>&, NameReading);
template std::u16string DescribeEncoding(const Encoding<char16_t>&, NameReading);
template std::optional<InstructionSet::NameValue> InstructionSet::ValueOfName(TextView<char>) const;
template std::optional<InstructionSet::NameValue> InstructionSet::ValueOfName(TextView<char16_t>) const;
template unsigned InstructionSet::ValueOperands(TextView<char>) const;
template unsigned InstructionSet::ValueOperands(TextView<char16_t>) const;
template bool InstructionSet::IsReservedName(TextView<char>) const;
template bool InstructionSet::IsReservedName(TextView<char16_t>) const;
template bool InstructionSet::IsMnemonic(TextView<char>) const;
template bool InstructionSet::IsMnemonic(TextView<char16_t>) const;
template InstructionSet::OperandPlaces InstructionSet::PlacesOf(TextView<char>) const;
template InstructionSet::OperandPlaces InstructionSet::PlacesOf(TextView<char16_t>) const;
template std::string_view InstructionSet::RegisterWordOf(TextView<char>, std::size_t, int) const;
template std::string_view InstructionSet::RegisterWordOf(TextView<char16_t>, std::size_t, int) const;

std::vector<WordKey> InstructionSet::MnemonicKeys() const {
    std::vector<WordKey> keys;
    mnemonics_.ForEach([&keys](WordKey key, bool) { keys.push_back(key); });
    otherMnemonics_.ForEach([&keys](WordKey key, bool) { keys.push_back(key); });
    return keys;
}

std::vector<WordKey> InstructionSet::ReservedKeys() const {
    std::vector<WordKey> keys;
    reserved_.ForEach([&keys](WordKey key, bool) { keys.push_back(key); });
    return keys;
}

std::vector<WordKey> InstructionSet::RegisterNameKeys() const {
    std::vector<WordKey> keys;
    nameValues_.ForEach([&keys](WordKey key, NameValue value) {
        if (value.isRegister) keys.push_back(key);
    });
    return keys;
}

std::string_view Builtin8080Table() {
    return embedded::Instructions8080;
}

std::string_view BuiltinZ80Table() {
    return embedded::InstructionsZ80;
}

}  // namespace mnemora
