#include "engine/TranslationRun.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>

#include "engine/BuiltinListings.h"
#include "engine/DialectWords.h"
#include "engine/InstructionSet.h"
#include "engine/ValueNames.h"

namespace mnemora {
namespace {

void Load(LineList& listing, const ListingChoice& choice) {
    switch (choice.from) {
        case ListingChoice::From::Builtin: break;
        case ListingChoice::From::File: listing.LoadFromFile(choice.path); break;
        case ListingChoice::From::Bytes: listing.LoadFromBytes(choice.bytes, choice.name); break;
    }
}

// Whether `line` holds a "!" or a "$" inside a name from `from` on: what of a comment
// matters to extended syntax.
template <class Char>
bool InnerDollarOrBang(std::basic_string_view<Char> line, std::size_t from) {
    using Unsigned = std::make_unsigned_t<Char>;
    if (line.find(Char('!'), from) != npos) return true;
    for (std::size_t dollar = line.find(Char('$'), from); dollar != npos; dollar = line.find(Char('$'), dollar + 1))
        if (line[dollar - 1] != Char('$') && IsNameCharacter(static_cast<Unsigned>(line[dollar - 1]))) return true;
    return false;
}

// What the look at a line for the hint makes of each character: most are passed by.
enum CharacterKind : unsigned char { kPassed, kNamePart, kDollar, kBang, kEquals, kSemicolon, kColon, kQuote };
constexpr std::array<unsigned char, 256> kCharacterKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (std::size_t c = 0; c < kNameCharacterSet.size(); ++c)
        if (kNameCharacterSet[c]) kinds[c] = kNamePart;
    kinds['$'] = kDollar;
    kinds['!'] = kBang;
    kinds['='] = kEquals;
    kinds[';'] = kSemicolon;
    kinds[':'] = kColon;
    kinds['\''] = kinds['"'] = kQuote;
    return kinds;
}();

template <class Char>
unsigned KindOf(Char c) {
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    return code < kCharacterKinds.size() ? kCharacterKinds[code] : unsigned{kPassed};
}

// Whether a line may change how extended syntax reads another line, judged by its
// characters and first words alone (so it may say yes too often, never no wrongly), in
// one pass over it. What extended syntax learns of a file comes from the lines its
// survey looks at (a "!", a "$" inside a name, a first word that Z80 assemblers reserve
// or that opens a macro block, a label named like a register or an instruction, a word
// after the label that defines a name or opens a block), and from the lines that open
// and close macro blocks and define names on the way. Those words are the first two of
// a statement, behind a label with or without its colon: so the first three words of a
// line and the two after every colon are looked at, up to the comment or an 8080
// mnemonic, which makes the statement an instruction whatever follows it.
template <class Char>
bool MayMatterToExtendedSyntax(std::basic_string_view<Char> line) {
    constexpr WordKey kEndm = KeyOf(std::string_view("ENDM"));
    bool looking = true, first = true, quoted = false;
    std::size_t words = 0, lookedAt = 3;
    for (std::size_t i = 0; i < line.size();) {
        switch (KindOf(line[i])) {
            case kPassed: ++i; continue;
            case kBang:
            case kEquals: return true;
            // A ";" after a quote may stand inside a quoted constant.
            case kSemicolon:
                if (!quoted) return InnerDollarOrBang(line, i);
                ++i;
                continue;
            case kQuote:
                quoted = true;
                ++i;
                continue;
            case kColon:
                lookedAt = words + 2;
                looking = true;
                ++i;
                continue;
            default: break;  // a name begins
        }
        std::size_t end = i + 1;
        for (unsigned kind; end < line.size() && ((kind = KindOf(line[end])) == kNamePart || kind == kDollar); ++end)
            if (kind == kDollar && line[end - 1] != Char('$')) return true;
        if (looking && words < lookedAt) {
            const std::basic_string_view<Char> word = line.substr(i, end - i);
            const WordKey key = KeyOf(word);
            const unsigned classes = WordClassesOfKey(key);
            if ((classes & (kDefiningWord | kOpensMacroBlock)) || key == kEndm) return true;
            if (first) {
                if (classes & kZ80Reserved) return true;
                const bool label = i == 0 || (end < line.size() && line[end] == Char(':'));
                if (label && (Builtin8080Set().ValueOfName(word) || Z80AssemblersReserveWord(word))) return true;
            }
            // A label in column 1 may stand before an operation without its colon; a name
            // a macro pastes together with "&" is no mnemonic.
            if ((classes & kMnemonic8080) && i != 0 && (end == line.size() || line[end] != Char('&'))) looking = false;
        }
        first = false;
        ++words;
        i = end;
    }
    return false;
}

// How a line changes the depth of macro blocks, by its first three words: one more when
// one of them opens a block (MACRO, REPT, IRP, IRPC), one less for ENDM.
template <class Char>
int MacroDepthChange(std::basic_string_view<Char> line) {
    constexpr WordKey kEndm = KeyOf(std::string_view("ENDM"));
    std::size_t words = 0;
    for (std::size_t i = 0; i < line.size() && words < 3;) {
        const unsigned kind = KindOf(line[i]);
        if (kind == kSemicolon || kind == kQuote) break;
        if (kind != kNamePart && kind != kDollar) {
            ++i;
            continue;
        }
        const std::size_t end = NameEnd(line, i);
        const WordKey key = KeyOf(line.substr(i, end - i));
        if (WordClassesOfKey(key) & kOpensMacroBlock) return 1;
        if (key == kEndm) return -1;
        ++words;
        i = end;
    }
    return 0;
}

// Whether a line may define a macro whose name holds a "$" inside it: extended syntax
// may then call the macro by that name without its "$", depending on every name of the
// file, which the kept lines do not all hold.
template <class Char>
bool MayDefineDollarMacro(std::basic_string_view<Char> line) {
    using Unsigned = std::make_unsigned_t<Char>;
    bool dollarName = false, macro = false;
    for (std::size_t i = 0; i < line.size();) {
        if (!IsNameCharacter(static_cast<Unsigned>(line[i]))) {
            ++i;
            continue;
        }
        const std::size_t end = NameEnd(line, i);
        const std::basic_string_view<Char> name = line.substr(i, end - i);
        macro = macro || KeyOf(name) == KeyOf(std::string_view("MACRO"));
        dollarName = dollarName || (name.size() > 1 && name.front() != Char('$') && name.find(Char('$'), 1) != npos);
        i = end;
    }
    return dollarName && macro;
}

// Collects the lines a run flags; passes every 4,096th line's message pass on.
class FlaggedLinesHost : public SilentHost {
public:
    explicit FlaggedLinesHost(TranslationHost* pump) : pump_(pump) {}
    void InvalidOpcode(int line, std::u16string_view) override { Flagged.push_back(line); }
    void NotTranslated(int line, std::u16string_view) override { Flagged.push_back(line); }
    void ProcessMessages() override {
        if (pump_ != nullptr && (++lines_ & 4095) == 0) pump_->ProcessMessages();
    }
    std::vector<int> Flagged;

private:
    TranslationHost* pump_;
    unsigned lines_ = 0;
};

}  // namespace

void SetUpListings(LineList& sourceListing, LineList& destinationListing, TargetAssembler target,
                   const ListingChoice& source, const ListingChoice& destination) {
    FillBuiltinListings(sourceListing, destinationListing, target);
    Load(sourceListing, source);
    Load(destinationListing, destination);
}

void FollowTarget(LineList& destinationListing, TargetAssembler from, TargetAssembler to) {
    if (from == to) return;
    LineList builtin;
    builtin.LoadFromBytes(BuiltinDestinationListingFile(from));
    if (destinationListing.Text() == builtin.Text())
        destinationListing.LoadFromBytes(BuiltinDestinationListingFile(to));
}

std::string LinesReadText(std::size_t read, std::size_t flagged) {
    if (read < flagged) return std::to_string(read) + " of the " + std::to_string(flagged) + " lines with errors";
    return read == 1 ? "the line with an error" : "all " + std::to_string(read) + " lines with errors";
}

TranslationRun::TranslationRun(TranslationLists lists, const TranslationOptions& options, TranslationHost& host)
    : lists_(lists), options_(options), host_(host), translator_(lists, options, *this) {}

bool TranslationRun::Failed() const {
    const Translator::VerificationCounts& counts = Verification();
    return ErrorCount() > 0 || counts.differing > 0 || (requireProof_ && counts.notVerifiable > 0);
}

void TranslationRun::TranslateWhole() {
    Start();
    if (lists_.SourceText.Count() == 0) return;
    lists_.OutputText.Reserve(2 * lists_.SourceText.Characters(), static_cast<std::size_t>(lists_.SourceText.Count()));
    Translate();
    Finish();
}

void TranslationRun::Start() {
    flagged_.clear();
    kept_.Clear();
    keptLines_.clear();
    wholeSourceNeeded_ = false;
    hint_ = {};
    macroDepth_ = 0;
    looking_ = lookForExtendedSyntax_ && !options_.ExtendedSyntax;
    lookingAtLines_ = looking_ && severalStretches_;
    translator_.StartRun();
}

void TranslationRun::Translate() {
    // Lines without errors gone unlooked at with an earlier stretch: then the whole
    // source must be taken again for the hint.
    if (looking_ && !lookingAtLines_ && translator_.CurrentLine > 0) wholeSourceNeeded_ = lookingAtLines_ = true;
    translator_.SendLineCallsTo(lookingAtLines_ ? static_cast<TranslationHost&>(*this) : host_);
    stretchStart_ = translator_.CurrentLine;
    translator_.TranslateLines();
}

void TranslationRun::Finish() {
    translator_.FinishRun();
    if (looking_ && !options_.ExtendedSyntax && !flagged_.empty()) FindHint();
}

// From the run's first error on (or from its start when the source comes in several
// stretches), each line is looked at as it is translated: the Translator's call for
// every line, before it is translated, then comes here.
void TranslationRun::ProcessMessages() {
    host_.ProcessMessages();
    if (MayMatter(translator_.CurrentLine - stretchStart_)) KeepLine(translator_.CurrentLine);
}

void TranslationRun::InvalidOpcode(int line, std::u16string_view sourceLine) {
    Flag(line);
    host_.InvalidOpcode(line, sourceLine);
}

void TranslationRun::NotTranslated(int line, std::u16string_view reason) {
    Flag(line);
    host_.NotTranslated(line, reason);
}

void TranslationRun::Flag(int line) {
    flagged_.push_back(line);
    if (!looking_) return;
    // The run's first error: the lines up to it in the stretch are looked at now.
    if (!lookingAtLines_) {
        for (int before = stretchStart_; before <= translator_.CurrentLine; ++before)
            if (MayMatter(before - stretchStart_)) KeepLine(before);
        lookingAtLines_ = true;
        translator_.SendLineCallsTo(*this);
    }
    if (keptLines_.empty() || keptLines_.back() != translator_.CurrentLine) KeepLine(translator_.CurrentLine);
}

// Every line of a macro block may matter: how a macro's body uses a parameter tells how
// extended syntax writes the arguments of its calls.
bool TranslationRun::MayMatter(int index) {
    const LineList& source = lists_.SourceText;
    if (index >= source.Count()) return false;
    const bool inBlock = macroDepth_ > 0;
    const auto look = [&](auto line) {
        macroDepth_ = std::max(0, macroDepth_ + MacroDepthChange(line));
        return inBlock || MayMatterToExtendedSyntax(line);
    };
    if (source.IsNarrow()) return look(source.NarrowLine(index));
    source.WholeLine(index, line_);
    return look(std::u16string_view(line_));
}

void TranslationRun::KeepLine(int line) {
    const LineList& source = lists_.SourceText;
    const int index = line - stretchStart_;
    if (index >= source.Count()) return;
    if (source.IsNarrow()) {
        const std::string_view text = source.NarrowLine(index);
        kept_.Add(text);
        wholeSourceNeeded_ = wholeSourceNeeded_ || MayDefineDollarMacro(text);
    } else {
        source.WholeLine(index, line_);
        kept_.Add(line_);
        wholeSourceNeeded_ = wholeSourceNeeded_ || MayDefineDollarMacro(std::u16string_view(line_));
    }
    keptLines_.push_back(line);
}

// The kept lines hold every line that tells extended syntax something of the file, so
// that each line with errors is read with them as in the whole file; but for a macro
// named with a "$", and for a stretch gone before it was looked at, for which the whole
// source is taken again.
void TranslationRun::FindHint() {
    std::vector<int> flaggedToo;
    if (!wholeSourceNeeded_) {
        flaggedToo = FlaggedWithExtendedSyntax(kept_, &keptLines_);
    } else if (readWholeSource_) {
        LineList whole;
        readWholeSource_(whole);
        flaggedToo = FlaggedWithExtendedSyntax(whole, nullptr);
    } else {
        flaggedToo = FlaggedWithExtendedSyntax(lists_.SourceText, nullptr);
    }
    std::vector<int> read;
    std::set_difference(flagged_.begin(), flagged_.end(), flaggedToo.begin(), flaggedToo.end(),
                        std::back_inserter(read));
    hint_ = {read.size(), flagged_.size()};
    kept_.Clear();
    keptLines_.clear();
}

std::vector<int> TranslationRun::FlaggedWithExtendedSyntax(LineList& source, const std::vector<int>* lines) {
    TranslationOptions options = options_;
    options.ExtendedSyntax = true;
    options.Verify = false;
    LineList output, errors;
    FlaggedLinesHost host(passMessagesWhileLooking_ ? &host_ : nullptr);
    Translator translator({source, output, lists_.SourceListing, lists_.DestinationListing, errors}, options, host);
    translator.SetErrorEntries(false);
    translator.TranslateSource();
    if (lines)
        for (int& line : host.Flagged) line = (*lines)[static_cast<std::size_t>(line)];
    std::sort(host.Flagged.begin(), host.Flagged.end());
    return std::move(host.Flagged);
}

}  // namespace mnemora
