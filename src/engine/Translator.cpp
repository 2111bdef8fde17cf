/*
 * Takes the lines of SourceText through translation one by one, writes the result to OutputText
 * and reports trouble both to the host and as entries in ErrorList. StartRun resets the run's
 * state, TranslateLines may follow once for each stretch of the source, and FinishRun adds the
 * entries held back until then. A line goes to the line translator or, with extended syntax, to
 * extended_, which may yield several statements and needs a survey of the whole source first.
 * Rewritten text can then be encoded and compared with its source. The line and output counts
 * carry over from one stretch to the next.
 */
#include "engine/Translator.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "storage/TextRules.h"

namespace mnemora {
namespace {

// A decimal number right-aligned in at least `width` characters, padded with spaces.
void AppendNumber(std::u16string& out, long value, std::size_t width) {
    // 24 characters hold any 64-bit value with its sign. A number wider than `width` is written in
    // full: with width 3, 7 becomes "  7" and 1234 stays "1234".
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) out.append(width - length, u' ');
    out.append(digits, end);
}

// The entry of an invalid opcode; the line as a reader of the list would see it.
void FormatErrorEntry(std::u16string& entry, int line, std::u16string_view sourceLine) {
    entry.assign(u"***ERROR*** Invalid Opcode at line ");
    AppendNumber(entry, line, 3);
    entry.append(u" : \"").append(sourceLine.substr(0, LineList::kMaxLineLength)).push_back(u'"');
}

// The entry of a line kept as written, with the reason.
void FormatNotTranslatedEntry(std::u16string& entry, int line, std::u16string_view reason,
                              std::u16string_view sourceLine) {
    entry.assign(u"***ERROR*** Not translated at line ");
    AppendNumber(entry, line, 3);
    entry.append(u" : ").append(reason).append(u" : \"");
    entry.append(sourceLine.substr(0, LineList::kMaxLineLength));
    entry.push_back(u'"');
}

// Its length is also the place of the number's first digit, which IncrementLineNumber relies on.
constexpr std::u16string_view kActionTextLead = u"Translating line ";

// Counts the number in "Translating line N..." up by one, in place: a run shows this
// text for every line, and writing the number afresh (std::to_chars, then the string
// put together) cost mnemora-cli a fifth of its instructions.
void IncrementLineNumber(std::u16string& action) {
    // Trailing nines turn to zeros until a smaller digit can go up by one: "199..." becomes
    // "190...", "100..." and then "200...".
    std::size_t digit = action.size() - 4;  // the last digit, before "..."
    while (action[digit] == u'9') {
        action[digit] = u'0';
        // Nothing but nines: "99..." is "00..." by now, and a 1 put before the first digit makes
        // it "100...".
        if (digit == kActionTextLead.size()) {
            action.insert(digit, 1, u'1');
            return;
        }
        --digit;
    }
    ++action[digit];
}

// Counts a verdict; a line that differs was verified too.
void Count(Translator::VerificationCounts& counts, TranslationCheck::Verdict verdict) {
    switch (verdict) {
        case TranslationCheck::Verdict::Same: ++counts.verified; break;
        case TranslationCheck::Verdict::NotEncodable: ++counts.notVerifiable; break;
        case TranslationCheck::Verdict::Differs:
            ++counts.verified;
            ++counts.differing;
            break;
    }
}

// Why a statement in a macro body that names a parameter is not verified.
constexpr std::u16string_view kParameterUnverified = u"a macro parameter stands in it, whose text each call gives";

}  // namespace

// These do nothing, so a host overrides just the messages it wants.
void TranslationHost::InvalidOpcode(int, std::u16string_view) {}
void TranslationHost::NotTranslated(int, std::u16string_view) {}
void TranslationHost::Note(int, std::u16string_view) {}
void TranslationHost::TranslationDiffers(int, std::u16string_view) {}
void TranslationHost::NotVerified(int, std::u16string_view) {}

// The callbacks hold `this`, so they would point at the old object if a Translator were copied or
// moved. They test extended_ when called, not here, because StartRun makes and drops it.
Translator::Translator(TranslationLists lists, const TranslationOptions& options, TranslationHost& host)
    : lists_(lists),
      options_(options),
      host_(host),
      translator_(lists.SourceListing, lists.DestinationListing, options,
                  [this](bool isLabel) { RecordInvalidOpcode(isLabel); }),
      ownSymbols_(
          [this](std::u16string_view upperName) { return extended_ && extended_->IsOwnSymbol(NarrowName(upperName)); }),
      registerValues_([this](std::u16string_view operand) {
          return extended_ ? extended_->RegisterValueOf(operand) : std::nullopt;
      }) {}

// An empty source still gets StartRun, so old output and counts are cleared and the status text is
// set.
void Translator::TranslateSource() {
    StartRun();
    if (lists_.SourceText.Count() == 0) return;
    TranslateLines();
    FinishRun();
}

// ErrorList is not cleared here: entries already in it stay, and count in the number RecordError
// shows.
void Translator::StartRun() {
    host_.SetStatusColour(StatusColour::Maroon);
    host_.SetStatusText(u"No translation errors!");
    lists_.OutputText.Clear();
    errorCount_ = 0;
    firstLine_ = 0;
    outputOffset_ = 0;
    lineOutputStart_ = 0;
    notes_.clear();
    differences_.clear();
    unverified_.clear();
    if (lineStarts_) lineStarts_->clear();
    if (entryPlaces_) entryPlaces_->clear();
    if (statementBytes_) statementBytes_->clear();
    verification_ = {};
    rowChecks_.Clear();
    action_.assign(kActionTextLead).append(u"0...");
    extended_.reset();
    translator_.CheckOperators(true);
    translator_.CheckLines(!options_.ExtendedSyntax);
    // Extended syntax reads the whole source first, and may write several lines for one;
    // it translates the lines that the line translator would keep and report.
    if (options_.ExtendedSyntax) {
        extended_.emplace(
            translator_, options_, [this](std::u16string_view text) { RecordNote(CurrentLine, text); },
            [this](std::u16string_view reason) { RecordNotTranslated(reason); });
        // surveyed_ is set when SurveyAgain has ended the last pass over a source that came in
        // stretches. Otherwise any half-done survey is dropped and SourceText is read here, once
        // for each pass the survey asks for.
        if (!surveyed_) {  // SourceText holds the whole source
            survey_.reset();
            do SurveyLines();
            while (SurveyAgain());
        }
        // The survey now belongs to extended_. Clearing both members makes the next run survey its
        // own source.
        extended_->Start(std::move(*survey_));
        survey_.reset();
        surveyed_ = false;
    }
}

// Reads one stretch into the survey; call it for the stretches in order. A new survey begins when
// there is none or the last one is complete. surveyLine_ numbers the lines across stretches: after
// one of 100 lines, the next is read as starting at 100.
void Translator::SurveyLines() {
    if (!survey_ || surveyed_) {
        survey_.emplace(options_.Target == TargetAssembler::Zilog);
        surveyLine_ = 0;
        surveyed_ = false;
    }
    survey_->Read(lists_.SourceText, surveyLine_);
    surveyLine_ += lists_.SourceText.Count();
}

// Call after the last stretch of a pass. True means the whole source must be read again from its
// first line, hence the count going back to 0; false marks the survey as ready for StartRun.
bool Translator::SurveyAgain() {
    if (!survey_) SurveyLines();
    surveyLine_ = 0;
    const bool again = survey_->EndPass();
    surveyed_ = !again;
    return again;
}

// A line is translated as bytes: a Windows-1252 line as it stands, any other in UTF-8.
inline void Translator::TranslateSourceLine(int index) {
    const LineList& source = lists_.SourceText;
    // The host may have changed any list since the last line: the form is asked anew.
    lineIsNarrow_ = source.IsNarrow() && lists_.DestinationListing.IsNarrow();
    const std::string_view bytes = LineBytes(source, index, lineIsNarrow_, line_, lineBytes_);
    // Kept so that WidenCurrentLine can make the UTF-16 text just for lines that are reported.
    narrowLine_ = bytes;
    if (extended_) return TranslateStatements(bytes);
    const LineResult result = translator_.AddTranslation(bytes, !lineIsNarrow_, lists_.OutputText);
    // A line may stay as written without a problem, and then nothing is reported.
    if (!result.rewritten) {
        if (!result.problem.empty()) RecordNotTranslated(result.problem);
    } else if (Encodes() && lineIsNarrow_) {
        // The label part is left out of the comparison. Both texts are cut at the same offset, so
        // labelPart must fit the source and the translation alike.
        const RowChecks::Outcome& outcome =
            rowChecks_.Compare(bytes.substr(result.labelPart), result.text.substr(result.labelPart), result,
                               {lists_.SourceListing.Revision(), lists_.DestinationListing.Revision()}, Reading(),
                               statementBytes_ != nullptr);
        Record(outcome.verdict, outcome.difference, outcome.encodings);
    } else if (Encodes()) {
        VerifyStatement(bytes.substr(result.labelPart), result.text.substr(result.labelPart), true);
    }
}

void Translator::TranslateLines() {
    const int lines = lists_.SourceText.Count();
    LineList& output = lists_.OutputText;
    // What to add to an index in OutputText to get the run's output line. If 120 lines were
    // written before and the caller has emptied the list since, it is 120; if they are still
    // there, it is 0.
    outputOffset_ = lineOutputStart_ - output.Count();
    // Room for about twice the source, so that the translation is not moved as it grows.
    output.Reserve(output.Characters() + 2 * lists_.SourceText.Characters(), output.Count() + lines);
    // Counting the output costs every line some instructions: done only when asked for.
    const bool counting = lineStarts_ || entryPlaces_ || statementBytes_;
    for (int index = 0; index < lines; ++index, IncrementLineNumber(action_)) {
        CurrentLine = firstLine_ + index;
        lineHost_->SetActionText(action_);
        lineHost_->ProcessMessages();
        // Must come before the line is translated, which adds to the output. When not counting,
        // lineOutputStart_ stays at the start of the stretch, so CurrentOutputLine does not follow
        // the lines.
        if (counting) lineOutputStart_ = outputOffset_ + output.Count();
        if (counting && lineStarts_) lineStarts_->push_back(lineOutputStart_);
        TranslateSourceLine(index);
    }
    // Done even when not counting, since the next stretch works out its offset from this total.
    // CurrentLine ends as the number of lines translated so far.
    lineOutputStart_ = outputOffset_ + output.Count();
    firstLine_ += lines;
    CurrentLine = firstLine_;
}

// The differing translations, the statements not verified and the notes follow every
// error entry.
void Translator::FinishRun() {
    // The lists are not emptied until StartRun, so a second call would add the same entries again.
    ListEntries(differences_, EntryKind::Differs, u"+++DIFFERS+++ at line ", u" : translation differs: ");
    ListEntries(unverified_, EntryKind::NotVerified, u"???NOT VERIFIED??? at line ", u" : ");
    ListEntries(notes_, EntryKind::Note, u"---NOTE--- at line ", u" : ");
}

// For a line whose output starts at 40, the statement with index 2 is at 42.
int Translator::CurrentOutputLine() const {
    return lineOutputStart_ + (extended_ ? static_cast<int>(extended_->StatementIndex()) : 0);
}

void Translator::TranslateStatements(std::string_view bytes) {
    extended_->StartLine(CurrentLine, bytes, !lineIsNarrow_);
    for (ExtendedStatement statement; extended_->NextStatement(statement);) {
        // Checked while extended_ is still at this statement, as CurrentOutputLine asks it for the
        // index.
        if (statement.rewritten && Encodes())
            VerifyStatement(statement.source, statement.translation, statement.checkable);
        // VerifyStatement uses result_ for its own text, so this conversion has to come after it.
        if (!lineIsNarrow_) FromWtf8(statement.text, result_);
        lineIsNarrow_ ? lists_.OutputText.Add(statement.text) : lists_.OutputText.Add(result_);
    }
}

void Translator::VerifyStatement(std::string_view source, std::string_view translation, bool checkable) {
    // No encoding is tried here, but the statement still gets its record, with empty bytes, so
    // that a reader of statementBytes_ finds it.
    if (!checkable) {
        if (statementBytes_)
            statementBytes_->push_back(
                {CurrentLine, CurrentOutputLine(), {}, {}, TranslationCheck::Verdict::NotEncodable});
        if (options_.Verify) {
            ++verification_.notVerifiable;
            RecordNotVerified(kParameterUnverified);
        }
        return;
    }
    const DefinedName* ownSymbols = extended_ ? &ownSymbols_ : nullptr;
    const OperandValue* registers = extended_ ? &registerValues_ : nullptr;
    if (lineIsNarrow_)
        return Verify(Builtin8080Set().Encode(source, registers), BuiltinZ80Set().Encode(translation), ownSymbols);
    // Read in UTF-16, where a character beyond ASCII is one, however many bytes it takes.
    FromWtf8(source, wideSource_);
    FromWtf8(translation, result_);
    Verify(Builtin8080Set().Encode(std::u16string_view(wideSource_), registers),
           BuiltinZ80Set().Encode(std::u16string_view(result_)), ownSymbols);
}

// A line that is not narrow is in line_ already. Call this before NamedText, which may return
// line_.
void Translator::WidenCurrentLine() {
    if (lineIsNarrow_) FromLineBytes(narrowLine_, false, line_);
}

// Counts the error in any case, but calls `entry` only when entries are wanted, so the text is not
// put together for nothing. `entry` must add to ErrorList, because the status text takes its
// number from that list afterwards.
template <class WriteEntry>
void Translator::RecordError(bool red, WriteEntry entry) {
    ++errorCount_;
    if (red) host_.SetStatusColour(StatusColour::Red);
    if (!errorEntries_) return;
    entry();
    PlaceEntry(CurrentLine, CurrentOutputLine(), EntryKind::Error);
    entry_.clear();
    AppendNumber(entry_, lists_.ErrorList.Count(), 3);
    entry_.append(u" Translation Errors!");
    host_.SetStatusText(entry_);
}

// With extended syntax this is the statement at fault, not the whole line, where there is one. The
// view points into line_ or wideSource_ and lasts until that buffer is written again.
std::u16string_view Translator::NamedText() {
    if (!extended_ || extended_->StatementText().empty()) return line_;
    FromLineBytes(extended_->StatementText(), !lineIsNarrow_, wideSource_);
    return wideSource_;
}

void Translator::RecordInvalidOpcode(bool isLabel) {
    // The host is told of the line in UTF-16 whichever way it is held.
    WidenCurrentLine();
    // An error on a label counts and is listed like the others, but does not turn the status red.
    RecordError(!isLabel, [this] {
        FormatErrorEntry(entry_, CurrentLine, NamedText());
        lists_.ErrorList.Add(entry_);
    });
    host_.InvalidOpcode(CurrentLine, NamedText().substr(0, LineList::kMaxLineLength));
}

void Translator::RecordNotTranslated(std::u16string_view reason) {
    WidenCurrentLine();
    RecordError(true, [this, reason] {
        FormatNotTranslatedEntry(entry_, CurrentLine, reason, NamedText());
        lists_.ErrorList.Add(entry_);
    });
    host_.NotTranslated(CurrentLine, reason);
}

// The text is copied, as the entry is not written until FinishRun. Notes are kept even when error
// entries are off.
void Translator::RecordNote(int line, std::u16string_view text) {
    notes_.push_back({line, CurrentOutputLine(), std::u16string(text)});
    host_.Note(line, text);
}

void Translator::RecordNotVerified(std::u16string_view reason) {
    if (errorEntries_) unverified_.push_back({CurrentLine, CurrentOutputLine(), std::u16string(reason)});
    host_.NotVerified(CurrentLine, reason);
}

template <class Char>
void Translator::Verify(const std::optional<Encoding<Char>>& from, const std::optional<Encoding<Char>>& to,
                        const DefinedName* ownSymbols) {
    // The wording of a difference and the bytes are each asked for only when something will use
    // them; a null pointer stands for not wanted.
    Record(TranslationCheck::Compare(from, to, options_.Verify ? &difference_ : nullptr, ownSymbols, Reading(),
                                     statementBytes_ ? &encodings_ : nullptr),
           difference_, encodings_);
}

void Translator::Record(TranslationCheck::Verdict verdict, const std::u16string& difference,
                        const TranslationCheck::Encodings& encodings) {
    // Comes before the test of Verify, so the bytes are recorded even when verification is off.
    if (statementBytes_)
        statementBytes_->push_back({CurrentLine, CurrentOutputLine(), encodings.of8080, encodings.ofZ80, verdict});
    if (!options_.Verify) return;
    Count(verification_, verdict);
    if (verdict == TranslationCheck::Verdict::Same) return;
    // For this verdict `difference` holds the reason why the line could not be checked.
    if (verdict == TranslationCheck::Verdict::NotEncodable) return RecordNotVerified(difference);
    if (errorEntries_) differences_.push_back({CurrentLine, CurrentOutputLine(), difference});
    host_.TranslationDiffers(CurrentLine, difference);
}

// Pairs of old and new names, empty without extended syntax. extended_ stays until the next
// StartRun, so this can be asked after a run. Renamed macro parameters are left out.
std::vector<std::pair<std::string, std::string>> Translator::SymbolRenamings() const {
    std::vector<std::pair<std::string, std::string>> renamings;
    if (!extended_) return renamings;
    const SourceSurvey& survey = extended_->Survey();
    for (const auto& [name, renaming] : survey.Renamings())
        if (renaming.scope != SourceSurvey::Scope::MacroParameter) renamings.emplace_back(name, name + renaming.suffix);
    for (const auto& [spelling, line] : survey.DollarNames()) {
        // The new name is the old one without its dollar signs: "A$B" gives "AB".
        std::string plain;
        for (const char c : spelling)
            if (c != '$') plain.push_back(c);
        renamings.emplace_back(spelling, std::move(plain));
    }
    return renamings;
}

void Translator::ListEntries(const std::vector<LaterEntry>& entries, EntryKind kind, std::u16string_view lead,
                             std::u16string_view separator) {
    for (const LaterEntry& later : entries) {
        entry_.assign(lead);
        AppendNumber(entry_, later.line, 3);
        entry_.append(separator).append(later.text);
        lists_.ErrorList.Add(entry_);
        // Placed right after its entry is added, here as in RecordError, so the places keep the
        // order of the entries in ErrorList.
        PlaceEntry(later.line, later.outputLine, kind);
    }
}

void Translator::PlaceEntry(int line, int outputLine, EntryKind kind) {
    if (entryPlaces_) entryPlaces_->push_back({line, outputLine, kind});
}

}  // namespace mnemora
