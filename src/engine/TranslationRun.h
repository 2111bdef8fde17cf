// One translation run as every front end makes it (the command line, the page, the
// desktop program): the listings for the target and the user's files, the run over the
// source in one stretch or many, the lines with errors, whether the run failed, its
// totals, and how many of its lines with errors extended syntax would read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/TranslationOptions.h"
#include "engine/Translator.h"
#include "storage/LineList.h"

namespace mnemora {

// Where a listing comes from: the built-in one of the target, a file, or the bytes of a
// file already read (`name` says which in a message).
struct ListingChoice {
    enum class From { Builtin, File, Bytes };
    From from = From::Builtin;
    std::filesystem::path path;
    std::string_view bytes;
    std::u16string_view name;

    static ListingChoice File(std::filesystem::path path) { return {From::File, std::move(path), {}, {}}; }
    static ListingChoice Bytes(std::string_view bytes, std::u16string_view name) {
        return {From::Bytes, {}, bytes, name};
    }
};

// The built-in listings of `target`, each replaced by the user's where one is chosen.
// Throws FileError when a listing of the user's cannot be read.
void SetUpListings(LineList& sourceListing, LineList& destinationListing, TargetAssembler target,
                   const ListingChoice& source = {}, const ListingChoice& destination = {});

// A destination listing that is the built-in one of `from`, unchanged, becomes that of
// `to`: each target comes with its own, and a listing the user changed stays.
void FollowTarget(LineList& destinationListing, TargetAssembler from, TargetAssembler to);

// How many of the lines with errors extended syntax reads, in words the hints share:
// "2 of the 5 lines with errors", "all 5 lines with errors", "the line with an error".
std::string LinesReadText(std::size_t read, std::size_t flagged);

// How many of a run's lines with errors extended syntax reads; `flagged` is 0 when the
// run did not look (it flagged no line, or it had extended syntax).
struct ExtendedSyntaxHint {
    std::size_t read = 0, flagged = 0;
    std::string Text() const { return LinesReadText(read, flagged); }
};

// The run drives a Translator over the lists and passes everything the Translator tells
// its host on to `host`.
class TranslationRun : private TranslationHost {
public:
    // The options are read as the Translator reads them: a caller may change them mid-run.
    TranslationRun(TranslationLists lists, const TranslationOptions& options, TranslationHost& host);

    // The Translator, for what a front end records of a run (RecordLineStarts, ...,
    // SetErrorEntries) and asks during one (CurrentOutputLine).
    Translator& Engine() { return translator_; }
    const Translator& Engine() const { return translator_; }

    // A translated line that verification cannot prove fails the run.
    void RequireProof(bool on) { requireProof_ = on; }
    // Whether a run without extended syntax that flags lines finds how many of them a run
    // with it reads (the default); and whether that search lets the host process its
    // messages now and then, as a window needs.
    void LookForExtendedSyntax(bool on) { lookForExtendedSyntax_ = on; }
    void PassMessagesWhileLooking(bool on) { passMessagesWhileLooking_ = on; }
    // For a source that comes in more than one stretch: each line is looked at for the
    // hint as it is translated, since a stretch is gone before a later one may show that
    // the run has errors. Otherwise the lines of a run are looked at from its first
    // error on, and those before it then, so that a run without errors costs nothing.
    void SeveralStretches(bool on) { severalStretches_ = on; }
    // How to get the whole source again, for a run in stretches: for the kinds of file
    // whose hint the lines kept on the way cannot tell (see FindHint). Without it,
    // SourceText is taken to hold the whole source.
    void ReadWholeSourceWith(std::function<void(LineList&)> read) { readWholeSource_ = std::move(read); }

    // The whole of SourceText.
    void TranslateWhole();
    // A source a stretch at a time: Start, then Translate with SourceText holding each
    // stretch in order, then Finish (see Translator::StartRun).
    void Start();
    void Translate();
    void Finish();

    // After Finish: the source lines (0-based) of the invalid opcodes and lines not
    // translated, in order, one for each.
    const std::vector<int>& FlaggedLines() const { return flagged_; }
    // Invalid opcodes and lines not translated.
    int ErrorCount() const { return translator_.ErrorCount(); }
    const Translator::VerificationCounts& Verification() const { return translator_.Verification(); }
    // Source lines translated.
    int Lines() const { return translator_.CurrentLine; }
    // An error, a translation that differs, or (with RequireProof) a line not verified.
    bool Failed() const;
    const ExtendedSyntaxHint& Hint() const { return hint_; }

private:
    void SetActionText(std::u16string_view text) override { host_.SetActionText(text); }
    void SetStatusColour(StatusColour colour) override { host_.SetStatusColour(colour); }
    void SetStatusText(std::u16string_view text) override { host_.SetStatusText(text); }
    void ProcessMessages() override;
    void InvalidOpcode(int line, std::u16string_view sourceLine) override;
    void NotTranslated(int line, std::u16string_view reason) override;
    void Note(int line, std::u16string_view text) override { host_.Note(line, text); }
    void TranslationDiffers(int line, std::u16string_view difference) override {
        host_.TranslationDiffers(line, difference);
    }
    void NotVerified(int line, std::u16string_view reason) override { host_.NotVerified(line, reason); }

    void Flag(int line);
    // Whether line `index` of SourceText may tell extended syntax something of the file;
    // called for the lines in order, as it follows the macro blocks they open and close.
    bool MayMatter(int index);
    // Keeps a source line of the stretch (by the run's line number) for FindHint.
    void KeepLine(int line);
    // Translates the lines kept with extended syntax: those with errors, and those that
    // could change how extended syntax reads any other line.
    void FindHint();
    // The lines (0-based, in order) that a run of `source` with extended syntax flags;
    // `lines` gives the run's line number of each of its lines, when it holds only some.
    std::vector<int> FlaggedWithExtendedSyntax(LineList& source, const std::vector<int>* lines);

    TranslationLists lists_;
    const TranslationOptions& options_;
    TranslationHost& host_;
    Translator translator_;
    bool requireProof_ = false;
    bool lookForExtendedSyntax_ = true, passMessagesWhileLooking_ = false;
    bool looking_ = false;
    bool severalStretches_ = false;
    // Whether each line is looked at as it is translated.
    bool lookingAtLines_ = false;
    std::vector<int> flagged_;
    // The run's line number of SourceText's first line in the stretch being translated.
    int stretchStart_ = 0;
    // The kept lines, with the run's line number of each.
    LineList kept_;
    std::vector<int> keptLines_;
    // How many macro blocks are open at the next line looked at.
    int macroDepth_ = 0;
    bool wholeSourceNeeded_ = false;
    std::function<void(LineList&)> readWholeSource_;
    std::u16string line_;
    ExtendedSyntaxHint hint_;
};

}  // namespace mnemora
