// The translation engine: turns an 8080 source text into Z80 text line by line, driven
// by a pair of opcode listings and the format options.
//
// The engine works on the lists it is given, in place, and reaches its host (a window,
// the command line, a test) only through TranslationHost, so the same code runs under
// the GUI and without any window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ExtendedSyntax.h"
#include "engine/LineTranslator.h"
#include "engine/TranslationCheck.h"
#include "engine/TranslationOptions.h"
#include "storage/LineList.h"

namespace mnemora {

// The colours the engine gives the status line; a host draws them its own way.
enum class StatusColour { Black, Maroon, Green, Navy, Purple, Teal, Silver, Red, Blue };

// What the engine needs from whoever runs it: the action line, the status line, and a
// pass of the host's message loop once per source line so that a window stays alive.
class TranslationHost {
public:
    virtual ~TranslationHost() = default;
    virtual void SetActionText(std::u16string_view text) = 0;
    virtual void SetStatusColour(StatusColour colour) = 0;
    virtual void SetStatusText(std::u16string_view text) = 0;
    virtual void ProcessMessages() = 0;
    // Told of every invalid opcode (0-based line index) once its entry is recorded; a
    // host that lists errors its own way (the command line) uses it.
    virtual void InvalidOpcode(int line, std::u16string_view sourceLine);
    // Told of every line kept as written although a row would translate it (0-based
    // line index), once its entry is recorded, with the reason: a line Z80 assemblers
    // would read otherwise than 8080 ones.
    virtual void NotTranslated(int line, std::u16string_view reason);
    // Told of every note (0-based line index): a change the translation made that is no
    // error but that the user should know of, such as a renamed symbol.
    virtual void Note(int line, std::u16string_view text);
    // Told of every translated statement whose Z80 encoding differs from its 8080
    // one, when the options ask for verification: "8080 3E n=B vs Z80 78".
    virtual void TranslationDiffers(int line, std::u16string_view difference);
    // Told of every translated statement that verification cannot prove, with the
    // reason: "8080 (none) vs Z80 0B" when one side has no encoding for it.
    virtual void NotVerified(int line, std::u16string_view reason);
};

// A host that shows nothing.
class SilentHost : public TranslationHost {
public:
    void SetActionText(std::u16string_view) override {}
    void SetStatusColour(StatusColour) override {}
    void SetStatusText(std::u16string_view) override {}
    void ProcessMessages() override {}
};

// The lists a translation reads and writes; they belong to whoever shows them.
struct TranslationLists {
    LineList& SourceText;
    LineList& OutputText;
    LineList& SourceListing;
    LineList& DestinationListing;
    LineList& ErrorList;
};

// What an entry of ErrorList is.
enum class EntryKind { Error, Differs, NotVerified, Note };

// Where an entry of ErrorList points: its source line, and the line of the translation
// that the statement it names went to (extended syntax may write several lines for one).
struct EntryPlace {
    int line = 0;
    int outputLine = 0;
    EntryKind kind = EntryKind::Error;
};

// The encodings of one statement a listing row translated, as the verification reads
// them: its source line, the line of the translation it went to (counted from the run's
// first), each side described ("3E n=B"; empty for a side without an encoding) and
// whether they agree. A statement in a macro body that a parameter stands in is not
// encoded, and is NotEncodable with both sides empty.
struct StatementBytes {
    int line = 0;
    int outputLine = 0;
    std::u16string bytes8080, bytesZ80;
    TranslationCheck::Verdict verdict = TranslationCheck::Verdict::Same;
};

class Translator {
public:
    // Options are read at every line and lookup, so a caller may change them mid-run.
    Translator(TranslationLists lists, const TranslationOptions& options, TranslationHost& host);

    // Translates the whole of SourceText into OutputText, one output line per source
    // line; records each invalid opcode in ErrorList (which it never clears).
    void TranslateSource();

    // The same for a source that arrives a stretch at a time, so that no more than a
    // stretch is held: StartRun, then for each stretch in order TranslateLines with
    // SourceText holding it (OutputText gets its translation appended; its lines are
    // numbered on from the stretches before), then FinishRun. With extended syntax,
    // SourceText must hold the whole source at StartRun, which surveys it, unless the
    // source was surveyed by stretches before.
    void StartRun();
    void TranslateLines();
    void FinishRun();

    // Extended syntax surveys the whole source before its first line is translated; a
    // source read a stretch at a time is surveyed so before StartRun: SurveyLines with
    // SourceText holding each stretch in order, then SurveyAgain; while that says so,
    // the stretches once more from the first, and SurveyAgain again. The next StartRun
    // translates by that survey.
    void SurveyLines();
    bool SurveyAgain();

    // Where the translation of each source line starts in OutputText, recorded into
    // `starts` during a run when given (extended syntax may write several lines for
    // one): what a window needs to show a source line beside its translation.
    void RecordLineStarts(std::vector<int>* starts) { lineStarts_ = starts; }
    // The place of each entry the run adds to ErrorList, in the list's order, recorded
    // into `places` when given.
    void RecordEntryPlaces(std::vector<EntryPlace>* places) { entryPlaces_ = places; }
    // The encodings of each statement the run translates by a row, in the order of the
    // translation, recorded into `bytes` when given, whether or not the options ask for
    // verification; only with verification are verdicts counted and listed.
    void RecordStatementBytes(std::vector<StatementBytes>* bytes) { statementBytes_ = bytes; }
    // During a run that records line starts, entry places or statement bytes: the line of the
    // translation that the statement being translated goes to, counted from the run's
    // first.
    int CurrentOutputLine() const;

    // Whether ErrorList gets an entry for each invalid opcode and the status line their
    // count (the default); a host that reports errors its own way may do without.
    void SetErrorEntries(bool listed) { errorEntries_ = listed; }
    // Where the calls made for every line (SetActionText, ProcessMessages) go: the host,
    // unless a host that passes them on names the one it passes them to.
    void SendLineCallsTo(TranslationHost& host) { lineHost_ = &host; }

    // Invalid opcodes and lines not translated in the last run; notes in ErrorList are
    // not counted.
    int ErrorCount() const { return errorCount_; }

    // With verification: the translated statements of the last run that were
    // encoded on both sides, those of them whose encodings differ, and those that
    // cannot be proven (one side cannot encode it, or a macro parameter stands in it).
    struct VerificationCounts {
        long verified = 0, differing = 0, notVerifiable = 0;
    };
    const VerificationCounts& Verification() const { return verification_; }

    // After a run with extended syntax: each symbol the translation writes under another
    // name (a name Z80 assemblers reserve, a name without its "$"), upper-cased, with
    // that name; what a comparison of the two programs' symbols must know.
    std::vector<std::pair<std::string, std::string>> SymbolRenamings() const;

    // 0-based index of the line being translated; the line count after a run.
    int CurrentLine = 0;

private:
    // Line `index` of SourceText, in whichever form it is held.
    [[gnu::always_inline]] void TranslateSourceLine(int index);
    // A line of extended syntax, as bytes: its statements, each on an output line.
    void TranslateStatements(std::string_view bytes);
    // Encodes a translated statement, from after its label, on both sides, unless a
    // macro parameter stands in it (not `checkable`).
    void VerifyStatement(std::string_view source, std::string_view translation, bool checkable);
    // Whether translated statements are encoded: for verification or statement bytes.
    bool Encodes() const { return options_.Verify || statementBytes_ != nullptr; }
    // How the target's assemblers read values.
    ExpressionReading Reading() const {
        return options_.Target == TargetAssembler::Zilog ? ExpressionReading::Zilog : ExpressionReading::I8080;
    }
    void RecordInvalidOpcode(bool isLabel);
    void RecordNotTranslated(std::u16string_view reason);
    // Counts an error of the current line and shows it in the status line; `entry`
    // writes its entry into entry_.
    template <class WriteEntry>
    void RecordError(bool red, WriteEntry entry);
    // The current line in UTF-16 in line_, whichever way it is held.
    void WidenCurrentLine();
    void RecordNote(int line, std::u16string_view text);
    void RecordNotVerified(std::u16string_view reason);
    // What an entry of the current line names: the statement that failed when the
    // line holds several, else the whole line.
    std::u16string_view NamedText();
    // Compares the encodings of a translated statement's two sides.
    template <class Char>
    void Verify(const std::optional<Encoding<Char>>& from, const std::optional<Encoding<Char>>& to,
                const DefinedName* ownSymbols);
    // Counts and records what comparing them gave.
    void Record(TranslationCheck::Verdict verdict, const std::u16string& difference,
                const TranslationCheck::Encodings& encodings);
    // An entry listed after the run's error entries.
    struct LaterEntry {
        int line = 0;
        int outputLine = 0;
        std::u16string text;
    };
    // Appends "LEAD NNN SEPARATOR TEXT" to ErrorList for each entry.
    void ListEntries(const std::vector<LaterEntry>& entries, EntryKind kind, std::u16string_view lead,
                     std::u16string_view separator);
    void PlaceEntry(int line, int outputLine, EntryKind kind);

    TranslationLists lists_;
    const TranslationOptions& options_;
    TranslationHost& host_;
    TranslationHost* lineHost_ = &host_;
    LineTranslator translator_;
    std::optional<ExtendedTranslation> extended_;
    // A survey taken by stretches for the next run, the number of the next line it
    // reads, and whether it is complete.
    std::optional<SourceSurvey> survey_;
    int surveyLine_ = 0;
    bool surveyed_ = false;
    // The names of the file that 8080 assemblers would otherwise give a number, as the
    // check of an extended syntax statement needs them.
    const DefinedName ownSymbols_;
    // The registers that operands of an extended syntax statement stand for, by the
    // names the file defined up to it.
    const OperandValue registerValues_;
    bool errorEntries_ = true;
    int firstLine_ = 0;  // the number of the first line of SourceText in this run
    // The number in the run of OutputText's first line (a host may empty it between
    // stretches), and of the first output line of the source line being translated.
    int outputOffset_ = 0;
    int lineOutputStart_ = 0;
    std::u16string action_;
    // The line being translated; while it is held in Windows-1252, a view of its bytes.
    std::string_view narrowLine_;
    bool lineIsNarrow_ = false;
    std::u16string line_, result_, entry_, wideSource_;
    // A line held as UTF-16 in UTF-8.
    std::string lineBytes_;
    std::vector<LaterEntry> notes_;
    int errorCount_ = 0;
    VerificationCounts verification_;
    std::vector<int>* lineStarts_ = nullptr;
    std::vector<EntryPlace>* entryPlaces_ = nullptr;
    std::vector<StatementBytes>* statementBytes_ = nullptr;
    TranslationCheck::Encodings encodings_;
    RowChecks rowChecks_;
    std::vector<LaterEntry> differences_, unverified_;
    std::u16string difference_;
};

}  // namespace mnemora
