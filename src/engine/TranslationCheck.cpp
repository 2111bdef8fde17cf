#include "engine/TranslationCheck.h"

#include <algorithm>
#include <array>

#include "engine/LineTranslator.h"

namespace mnemora {

namespace {

// How two values that read differently group: "(HIGH 1234H)+1 vs HIGH (1234H+1)";
// empty when they group alike or one side reads no expression.
template <class Char>
std::u16string GroupingsOf(const Encoding<Char>& from, const Encoding<Char>& to, ExpressionReading target) {
    Expression<Char> source, translation;
    if (from.valueWidth == 0 || to.valueWidth == 0 || !source.Read(from.value, ExpressionReading::I8080) ||
        !translation.Read(to.value, target))
        return {};
    std::u16string grouped8080 = source.Grouped(), groupedZ80 = translation.Grouped();
    if (grouped8080 == groupedZ80) return {};
    return u"; read as " + grouped8080 + u" vs " + groupedZ80;
}

}  // namespace

template <class Char>
TranslationCheck::Verdict TranslationCheck::Compare(TextView<Char> source, TextView<Char> translation,
                                                    std::u16string* difference, const DefinedName* defined,
                                                    const OperandValue* registers, ExpressionReading target,
                                                    Encodings* encodings) {
    const std::optional<Encoding<Char>> from = Builtin8080Set().Encode(source, registers);
    if (!from && !difference && !encodings) return Verdict::NotEncodable;
    return Compare(from, BuiltinZ80Set().Encode(translation), difference, defined, target, encodings);
}

template <class Char>
TranslationCheck::Verdict TranslationCheck::Compare(const std::optional<Encoding<Char>>& from,
                                                    const std::optional<Encoding<Char>>& to,
                                                    std::u16string* difference, const DefinedName* defined,
                                                    ExpressionReading target, Encodings* encodings) {
    const NameReading names8080{&Builtin8080Set(), defined};
    if (encodings) {
        encodings->of8080 = from ? DescribeEncoding(*from, names8080) : std::u16string();
        encodings->ofZ80 = to ? DescribeEncoding(*to) : std::u16string();
    }
    if (from && to && SameEncoding(*from, names8080, *to, {nullptr, nullptr, target})) return Verdict::Same;
    if (difference) {
        *difference = u"8080 " + (from ? DescribeEncoding(*from, names8080) : u"(none)") + u" vs Z80 " +
                      (to ? DescribeEncoding(*to) : u"(none)");
        if (from && to) difference->append(GroupingsOf(*from, *to, target));
    }
    return from && to ? Verdict::Differs : Verdict::NotEncodable;
}

template TranslationCheck::Verdict TranslationCheck::Compare(TextView<char>, TextView<char>, std::u16string*,
                                                             const DefinedName*, const OperandValue*, ExpressionReading,
                                                             Encodings*);
template TranslationCheck::Verdict TranslationCheck::Compare(TextView<char16_t>, TextView<char16_t>, std::u16string*,
                                                             const DefinedName*, const OperandValue*, ExpressionReading,
                                                             Encodings*);
template TranslationCheck::Verdict TranslationCheck::Compare(const std::optional<Encoding<char>>&,
                                                             const std::optional<Encoding<char>>&, std::u16string*,
                                                             const DefinedName*, ExpressionReading, Encodings*);
template TranslationCheck::Verdict TranslationCheck::Compare(const std::optional<Encoding<char16_t>>&,
                                                             const std::optional<Encoding<char16_t>>&, std::u16string*,
                                                             const DefinedName*, ExpressionReading, Encodings*);

namespace {

// An operand of up to seven bytes as a number, its length in the highest byte; 0 for
// a longer one.
std::uint64_t OperandKey(std::string_view operand) {
    return operand.size() > 7 ? 0 : PackBytes(operand) | std::uint64_t(operand.size() + 1) << 56;
}

// Whether an operand reads as a value alone wherever a row puts it: no blank (it comes
// trimmed), parenthesis, comma or ";" (not even quoted), every quoted constant closed,
// and no word that either instruction set reads otherwise.
constexpr std::array<bool, 256> kNoPlainValue = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : std::string_view(" \t(),;'\"")) stops[c] = true;
    return stops;
}();
bool IsPlainValue(std::string_view operand) {
    bool quoted = false;
    for (const char c : operand)
        if (kNoPlainValue[Code(c)]) {
            if (!IsQuote(c)) return false;
            quoted = true;
        }
    if (!quoted) {
        const WordKey word = KeyOf(operand);
        return !operand.empty() && Builtin8080Set().ReadsAsValue(word) && BuiltinZ80Set().ReadsAsValue(word);
    }
    for (std::size_t i = 0; i < operand.size(); ++i) {
        if (!IsQuote(operand[i])) continue;
        const std::size_t close = QuotedConstantEnd(operand, i);
        if (close == npos) return false;
        i = close - 1;
    }
    return true;  // no word
}

// Whether anything but blanks stands between the end of `operand` (a view into `code`)
// and the end of the code or its comment: a control character (a form feed) that the
// line translator trims off the code, where the encoders take it into the value.
bool FollowedByOtherThanBlanks(std::string_view operand, std::string_view code) {
    for (auto at = static_cast<std::size_t>(operand.data() + operand.size() - code.data());
         at < code.size() && code[at] != ';'; ++at)
        if (!IsBlank(code[at])) return true;
    return false;
}

bool SameView(std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
}

}  // namespace

const RowChecks::Outcome& RowChecks::Compare(std::string_view source, std::string_view translation,
                                             const LineResult& result,
                                             std::pair<std::uint64_t, std::uint64_t> revisions,
                                             ExpressionReading target, bool describe) {
    const auto compare = [&](const Pair& pair, Outcome& outcome) -> Outcome& {
        outcome.verdict = TranslationCheck::Compare(pair.first, pair.second, &outcome.difference, nullptr, target,
                                                    describe ? &outcome.encodings : nullptr);
        return outcome;
    };
    if (result.row < 0 || !result.operand.data() || FollowedByOtherThanBlanks(result.operand, source))
        return compare({Builtin8080Set().Encode(source), BuiltinZ80Set().Encode(translation)}, compared_);
    // What is remembered is described only when asked for.
    if (revisions != revisions_ || describe != described_) Clear(), revisions_ = revisions, described_ = describe;
    const auto row = static_cast<std::size_t>(result.row);
    if (row >= rows_.size()) rows_.resize(row + 1);
    auto shape = std::find_if(rows_[row].begin(), rows_[row].end(),
                              [&result](const Shape& known) { return known.keyLength == result.keyLength; });
    if (shape == rows_[row].end()) {
        Shape fresh;
        fresh.keyLength = result.keyLength;
        shape = rows_[row].insert(shape, std::move(fresh));
    }
    const std::uint64_t key = OperandKey(result.operand);
    const bool isShort = key != 0 && shape->shortCount < kMostShort;
    if (const std::uint32_t* known = key != 0 ? shape->shortOperands.Find(key) : nullptr)
        return shape->outcomes[*known];
    // Where the operand stands as each side's value: the row writes it at the same place
    // of every translation, as it stands or in another letter case (one that it writes
    // otherwise holds a parenthesis).
    const std::string_view value = WithoutBlanks(result.operand);
    const std::size_t lead = static_cast<std::size_t>(value.data() - result.operand.data());
    const bool plain = IsPlainValue(value);
    if (plain && shape->ofValue && shape->writtenAt + lead + value.size() <= translation.size()) {
        const std::string_view written = translation.substr(shape->writtenAt + lead, value.size());
        if (EqualIgnoringAsciiCase(written, value)) {
            // As Compare would find it, when there is nothing to describe.
            if (!describe && shape->sameForm &&
                SameValue(value, {&Builtin8080Set(), nullptr}, written, {nullptr, nullptr, target})) {
                compared_.verdict = TranslationCheck::Verdict::Same;
                return compared_;
            }
            Pair pair = *shape->ofValue;
            pair.first->value = value;
            pair.second->value = written;
            return compare(pair, compared_);
        }
    }
    if (!isShort)
        if (const auto known = shape->operands.find(result.operand); known != shape->operands.end())
            return shape->outcomes[known->second];
    const Pair pair{Builtin8080Set().Encode(source), BuiltinZ80Set().Encode(translation)};
    if (plain && pair.first && pair.second && pair.first->valueWidth != 0 && pair.second->valueWidth != 0 &&
        SameView(pair.first->value, value) && EqualIgnoringAsciiCase(pair.second->value, value)) {
        shape->ofValue = pair;
        shape->sameForm = SameForm(*pair.first, *pair.second);
        shape->writtenAt = static_cast<std::size_t>(pair.second->value.data() - translation.data()) - lead;
        return compare(pair, compared_);
    }
    if (!isShort && remembered_ == kMostRemembered) return compare(pair, compared_);
    const auto index = static_cast<std::uint32_t>(shape->outcomes.size());
    if (isShort)
        shape->shortOperands[key] = index, ++shape->shortCount;
    else
        shape->operands.emplace(result.operand, index), ++remembered_;
    return compare(pair, shape->outcomes.emplace_back());
}

std::vector<ListingRowFault> CheckListingRows(const LineList& sourceListing, const LineList& destinationListing,
                                              int* checkedRows) {
    // What "$" stands for: a symbol, and each register word of the 8080, of which
    // only those count that the 8080 form takes as a register.
    static constexpr std::array<std::u16string_view, 11> kOperands = {u"X", u"A", u"B", u"C",  u"D",  u"E",
                                                                      u"H", u"L", u"M", u"SP", u"PSW"};
    const TranslationOptions options;
    std::vector<ListingRowFault> faults;
    int checked = 0;
    for (int row = 0; row < sourceListing.Count(); ++row) {
        const std::u16string pattern = sourceListing.Strings(row);
        if (Trim(pattern).empty()) continue;
        // The row pair on its own, so that this row and no earlier one translates.
        LineList source, destination;
        source.Add(pattern);
        destination.Add(destinationListing.Strings(row));
        bool invalid = false;
        LineTranslator translator(source, destination, options, [&invalid](bool) { invalid = true; });
        const std::size_t placeholder = pattern.find(u'$');
        bool encoded = false;
        for (std::u16string_view operand : kOperands) {
            std::u16string statement = pattern;
            if (placeholder != npos)
                statement.replace(placeholder, 1, operand);
            else if (operand != kOperands[0])
                break;
            const std::optional<Encoding<char16_t>> form = Builtin8080Set().Encode(std::u16string_view(statement));
            if (!form) continue;
            if (operand != kOperands[0] && form->valueWidth != 0 && form->value == operand) continue;
            invalid = false;
            std::string line, translated;
            ToWtf8(u"\t" + statement, line);
            translator.TranslateStatement(line, true, npos, ScanLine(std::string_view(line)), translated);
            std::u16string translation;
            FromWtf8(translated, translation);
            if (invalid) break;  // a row no key reaches: the translation never uses it
            encoded = true;
            std::u16string difference;
            if (TranslationCheck::Compare(std::u16string_view(statement), std::u16string_view(translation).substr(1),
                                          &difference) != TranslationCheck::Verdict::Same) {
                faults.push_back(
                    {row, placeholder != npos ? std::u16string(operand) : std::u16string(), std::move(difference)});
                break;
            }
        }
        if (encoded) ++checked;
    }
    if (checkedRows) *checkedRows = checked;
    return faults;
}

}  // namespace mnemora
