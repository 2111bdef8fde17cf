#include "engine/Translator.h"

#include <algorithm>
#include <charconv>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/ExtendedSyntax.h"
#include "storage/TextRules.h"

namespace mnemora {
namespace {

// A decimal number right-aligned in at least `width` characters, padded with spaces.
void AppendNumber(std::u16string& out, long value, std::size_t width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) out.append(width - length, u' ');
    out.append(digits, end);
}

constexpr std::u16string_view kActionTextLead = u"Translating line ";

// Counts the number in "Translating line N..." up by one, in place.
void IncrementLineNumber(std::u16string& action) {
    std::size_t digit = action.size() - 4;  // the last digit, before "..."
    while (action[digit] == u'9') {
        action[digit] = u'0';
        if (digit == kActionTextLead.size()) {
            action.insert(digit, 1, u'1');
            return;
        }
        --digit;
    }
    ++action[digit];
}

bool IsLabelKey(std::u16string_view key) {
    const std::size_t colon = key.find(u':');
    return colon != std::u16string_view::npos && colon + 1 == key.size();
}

// Lines a thread takes at the least; fewer are not worth starting a thread for.
constexpr int kLinesPerThread = 50000;
constexpr int kMaxThreads = 8;
constexpr int kPiecesPerThread = 8;

}  // namespace

Rgb ColourRgb(StatusColour colour) {
    switch (colour) {
        case StatusColour::Black: return {0, 0, 0};
        case StatusColour::Maroon: return {128, 0, 0};
        case StatusColour::Green: return {0, 128, 0};
        case StatusColour::Navy: return {0, 0, 128};
        case StatusColour::Purple: return {128, 0, 128};
        case StatusColour::Teal: return {0, 128, 128};
        case StatusColour::Silver: return {192, 192, 192};
        case StatusColour::Red: return {255, 0, 0};
        case StatusColour::Blue: return {0, 0, 255};
    }
    return {0, 0, 0};
}

void TranslationHost::InvalidOpcode(int, std::u16string_view) {}
void TranslationHost::Note(int, std::u16string_view) {}

Translator::Translator(TranslationLists lists, const TranslationOptions& options, TranslationHost& host)
    : lists_(lists),
      options_(options),
      host_(host),
      lineTranslator_(lists.SourceListing, lists.DestinationListing, options, CurrentOperand,
                      [this](std::u16string_view key) { RecordInvalidOpcode(CurrentLine, IsLabelKey(key)); }) {}

void Translator::TranslateSource() {
    host_.SetStatusColour(StatusColour::Maroon);
    host_.SetStatusText(u"No translation errors!");
    lists_.OutputText.Clear();
    errorCount_ = 0;
    notes_.clear();
    const int lines = lists_.SourceText.Count();
    if (lines == 0) return;
    const int threads = std::min({kMaxThreads, lines / kLinesPerThread,
                                  static_cast<int>(std::thread::hardware_concurrency())});
    lists_.OutputText.Reserve(2 * lists_.SourceText.Characters(), static_cast<std::size_t>(lines));
    if (!host_.WatchesEachLine() && threads > 1 && !options_.ExtendedSyntax) {
        TranslateOnThreads(lines, threads);
        return;
    }
    // Extended syntax reads the whole source first, and may write several lines for one.
    std::optional<ExtendedTranslation> extended;
    if (options_.ExtendedSyntax) {
        extended.emplace(lineTranslator_, [this](std::u16string_view text) { RecordNote(CurrentLine, text); });
        extended->Start(lists_.SourceText);
    }
    std::u16string action(kActionTextLead);
    action.append(u"0...");
    for (CurrentLine = 0; CurrentLine < lines; ++CurrentLine, IncrementLineNumber(action)) {
        host_.SetActionText(action);
        host_.ProcessMessages();
        lists_.SourceText.WholeLine(CurrentLine, line_);
        if (extended) {
            const std::size_t count = extended->TranslateLine(CurrentLine, line_, results_);
            for (std::size_t k = 0; k < count; ++k) lists_.OutputText.Add(results_[k]);
        } else {
            lineTranslator_.TranslateAnyLine(line_, result_);
            lists_.OutputText.Add(result_);
        }
    }
    ListNotes();
}

void Translator::TranslateOnThreads(int lines, int threads) {
    // The lines go out in pieces, several per thread, taken in order by whichever thread
    // is free. This thread works too and, in between, appends each finished piece to
    // OutputText in source order and frees it, so that little more than the output
    // itself is held at any time.
    struct Piece {
        int first = 0;
        int end = 0;
        LineList output;
        std::vector<std::pair<int, bool>> errors;  // line, and whether the key was a label
        std::exception_ptr failure;
        bool done = false;
    };
    const int count = threads * kPiecesPerThread;
    std::vector<Piece> pieces(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        pieces[static_cast<std::size_t>(p)].first = static_cast<int>(static_cast<long long>(lines) * p / count);
        pieces[static_cast<std::size_t>(p)].end = static_cast<int>(static_cast<long long>(lines) * (p + 1) / count);
    }
    const std::size_t charactersPerPiece = 2 * lists_.SourceText.Characters() / static_cast<std::size_t>(count);
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::u16string lastOperand;

    // Translates pieces until none is left, or only the one this thread waits for.
    auto work = [&](std::u16string& operand, const std::function<bool()>& stop) {
        Piece* piece = nullptr;
        int current = 0;
        std::u16string line, result;
        LineTranslator translator(lists_.SourceListing, lists_.DestinationListing, options_, operand,
                                  [&](std::u16string_view key) { piece->errors.emplace_back(current, IsLabelKey(key)); });
        while (!stop()) {
            const int taken = next.fetch_add(1);
            if (taken >= count) return;
            piece = &pieces[static_cast<std::size_t>(taken)];
            try {
                piece->output.Reserve(charactersPerPiece, static_cast<std::size_t>(piece->end - piece->first));
                for (current = piece->first; current < piece->end; ++current) {
                    lists_.SourceText.WholeLine(current, line);
                    translator.TranslateAnyLine(line, result);
                    piece->output.Add(result);
                }
                if (taken == count - 1) lastOperand = operand;
            } catch (...) {
                piece->failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                piece->done = true;
            }
            finished.notify_all();
        }
    };

    std::vector<std::jthread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&] {
            std::u16string operand;
            work(operand, [] { return false; });
        });
    std::u16string operand;
    for (Piece& piece : pieces) {
        work(operand, [&] {
            std::lock_guard lock(mutex);
            return piece.done;
        });
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return piece.done; });
        }
        if (piece.failure) {
            next = count;
            std::rethrow_exception(piece.failure);
        }
        lists_.OutputText.AppendLines(piece.output);
        piece.output.Clear();
        for (const auto& [line, isLabel] : piece.errors) RecordInvalidOpcode(line, isLabel);
    }
    helpers.clear();
    CurrentLine = lines;
    CurrentOperand = lastOperand;
}

std::u16string Translator::TranslateLine(std::u16string_view line) {
    std::u16string result;
    lineTranslator_.TranslateLine(line, result);
    return result;
}

std::u16string Translator::TranslateOpcode(std::u16string_view key) {
    std::u16string result;
    lineTranslator_.TranslateOpcode(key, key, result);
    return result;
}

void Translator::RecordInvalidOpcode(int line, bool isLabel) {
    ++errorCount_;
    if (!isLabel) host_.SetStatusColour(StatusColour::Red);

    const std::u16string sourceLine = lists_.SourceText.Strings(line);
    std::u16string entry(u"***ERROR*** Invalid Opcode at line ");
    AppendNumber(entry, line, 3);
    entry.append(u" : \"").append(sourceLine).append(u"\"");
    lists_.ErrorList.Add(entry);

    std::u16string status;
    AppendNumber(status, lists_.ErrorList.Count(), 3);
    status.append(u" Translation Errors!");
    host_.SetStatusText(status);
    host_.InvalidOpcode(line, sourceLine);
}

void Translator::RecordNote(int line, std::u16string_view text) {
    notes_.emplace_back(line, text);
    host_.Note(line, text);
}

void Translator::ListNotes() {
    std::u16string entry;
    for (const auto& [line, text] : notes_) {
        entry.assign(u"---NOTE--- at line ");
        AppendNumber(entry, line, 3);
        entry.append(u" : ").append(text);
        lists_.ErrorList.Add(entry);
    }
}

}  // namespace mnemora
