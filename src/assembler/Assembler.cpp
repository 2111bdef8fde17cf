// The assembler: passes over the text until the symbols' values settle, each pass
// reading lines from the text, included files and macro expansions, statement by
// statement, and placing bytes into the segments' images. 8080 and Z80 instructions
// have sizes of their own, so when the only values a first pass took before the line
// that gives them are those of bytes (a jump forward), it is complete once those bytes
// are filled in; another pass is run only when such a value shapes the program (an
// ORG, a DS, an IF, a symbol's value).
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assembler/Directives.h"
#include "assembler/Evaluation.h"
#include "assembler/Program.h"
#include "assembler/Statements.h"
#include "assembler/TextLines.h"
#include "engine/DialectWords.h"
#include "engine/InstructionSet.h"
#include "engine/LineSplitting.h"

namespace mnemora::assembly {

namespace {

constexpr std::size_t kMostStatements = 4'000'000;  // lines of expansions and included files in a pass
constexpr std::size_t kDeepestInclude = 16;
constexpr std::size_t kMostProblems = 10'000;  // then the pass stops
constexpr std::size_t kLongestExpansion = 65'536;  // characters of a line a macro expands to
constexpr std::size_t kMostExpanded = 64u << 20;     // characters macros expand to in a pass
constexpr std::uint32_t kMemory = 0x10000;

bool IsNameByte(char c) { return IsNameCharacter(static_cast<unsigned char>(c)); }

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

std::string Hex(long value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    if (text[0] > '9') text.insert(text.begin(), '0');
    return text + "H";
}

// `<text>` without its brackets.
std::string_view WithoutAngles(std::string_view text) {
    text = WithoutBlanks<char>(text);
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>') return text.substr(1, text.size() - 2);
    return text;
}

DialectRules WithOptions(DialectRules rules, const AssemblyOptions& options) {
    if (options.nameLength >= 0) rules.nameLength = static_cast<std::size_t>(options.nameLength);
    if (options.extendedNames) rules.colonlessLabels = rules.dollarDigits = true;
    return rules;
}

// A macro's or repetition's body, as its lines were written.
struct Block {
    std::vector<std::string> lines;
};

struct Macro {
    std::vector<std::string> parameters;  // upper case
    const Block* body = nullptr;
};

// Where lines come from: the text, an included file, or an expansion of a block.
struct Frame {
    enum Kind : std::uint8_t { Text, Include, Expansion } kind = Text;
    const TextLines* lines = nullptr;  // Text and Include
    const Block* body = nullptr;                           // Expansion
    std::size_t next = 0;
    int line = 0;  // the line of the text that brought it in (for Text: the line read)
    std::string includeName;  // upper case
    // An expansion's names (parameters, then locals) and what each stands for, and for
    // a repetition the values of its parameter in each round.
    std::vector<std::string> names, values;
    std::vector<std::string> rounds;
    std::size_t round = 0, roundCount = 1;
    std::size_t parameterCount = 0;  // the names before the locals
    std::size_t conditionDepth = 0;
    std::string expanded;
};

// Its key, the name's significant characters, is not kept: it equals the name but for
// a long name or one with "$", and a long program's symbols are compared by key rarely.
struct SymbolEntry {
    std::string name;  // upper case, as first defined
    long value = 0;
    int definedPass = 0;
    int line = -1;
    std::size_t segment = 0;
    enum Kind : std::uint8_t { Label, Constant, Variable, External } kind = Label;
    bool everDefined = false;
    int publicPass = 0;
};

struct Segment {
    SegmentId id;
    std::uint32_t location = 0;
    std::vector<std::uint8_t> image;
    std::vector<bool> written;
    std::uint32_t low = kMemory, high = 0;
    bool overflowed = false;
};

// What the first pass learned of a line of the text that holds one instruction and
// nothing else to do: the passes after it place its bytes without reading it again.
struct LineRecord {
    std::array<std::uint8_t, 4> opcode{};
    std::uint8_t opcodeLength = 0;
    std::uint8_t valueWidth = 0;
    std::uint8_t set = 0;  // 0: no record; 1: the 8080's; 2: the Z80's
    bool publicLabel = false;
    std::uint32_t label = ~std::uint32_t(0);  // the symbol it defines, if any
    std::uint16_t valueBegin = 0, valueLength = 0;  // where the value stands in the line
};

// A value of bytes that the first pass placed before the line that gives it.
// Kept small: a long program's first pass may leave one for every other line.
struct Fixup {
    std::string_view text;  // in the text, an included file or Assembly::fixupTexts_
    const InstructionSet* set = nullptr;
    int line = 0;
    std::uint32_t segment = 0;
    std::uint32_t location = 0, byte = 0;  // in the segment's image and in Program::bytes
    std::uint32_t dollar = 0;
    std::uint8_t width = 1;
    std::uint8_t radix = 10;
};

struct Condition {
    bool active = false;  // this branch is being assembled
    bool outer = true;    // the conditions around it hold
    bool taken = false;   // some branch was taken
    bool sawElse = false;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The symbols by their keys, open addressing. A slot holds the key itself when it has
// at most eight characters (most have: MACRO-80 counts six), else its hash with the top
// bit set, beside the symbol's index plus one (0 is a free slot): a lookup reads one
// slot as a rule, and a symbol's key only for a long key (`hasKey(index, key)`).
class SymbolIndex {
public:
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);

    template <class HasKey>
    std::uint32_t Find(std::string_view key, const HasKey& hasKey) const {
        if (slots_.empty()) return kNone;
        const std::uint64_t word = WordOf(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = SlotOf(word) & mask; slots_[at].index != 0; at = (at + 1) & mask) {
            if (slots_[at].word != word) continue;
            const std::uint32_t index = slots_[at].index - 1;
            if (key.size() <= 8 || hasKey(index, key)) return index;
        }
        return kNone;
    }

    void Insert(std::uint32_t index, std::string_view key) {
        // Up to three quarters full: a long program's table stays half the size, and
        // fewer of its lookups miss the cache than the longer probes cost.
        if (4 * (count_ + 1) > 3 * slots_.size()) {
            std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
            old.swap(slots_);
            for (const Slot& slot : old)
                if (slot.index != 0) Place(slot);
        }
        Place({WordOf(key), index + 1});
        ++count_;
    }

private:
    struct Slot {
        std::uint64_t word = 0;
        std::uint32_t index = 0;
    };
    static std::uint64_t WordOf(std::string_view key) {
        if (key.size() <= 8) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < key.size(); ++i) word |= std::uint64_t(static_cast<unsigned char>(key[i])) << 8 * i;
            return word;
        }
        std::uint64_t hash = 0xCBF29CE484222325ull;
        for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        return hash | 1ull << 63;
    }
    static std::size_t SlotOf(std::uint64_t word) {
        return static_cast<std::size_t>((word * 0x9E3779B97F4A7C15ull) >> 32);
    }
    void Place(const Slot& slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = SlotOf(slot.word) & mask;
        while (slots_[at].index != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

class Assembly final : public NameValues {
public:
    Assembly(std::string_view text, const AssemblyOptions& options)
        : options_(options),
          dialect_(options.side == Side::Z80 && options.dialect == Dialect::Macro80 ? Dialect::Macro80Z80
                                                                                     : options.dialect),
          rules_(WithOptions(RulesOf(dialect_), options)),
          evaluator_(rules_) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8's byte-order mark
        lines_ = TextLines(text);
        // Room for a label on every fourth line, more than programs have: the symbols
        // are not copied as they grow.
        symbols_.reserve(LineCount() / 4 + 16);
        registers_ = [this](std::u16string_view operand) { return RegisterValue(operand); };
        isOperation_ = [this](std::string_view word) { return IsOperation(word); };
        definesName_ = [this](std::string_view word) { return DefinesName(word); };
    }

    Program Run();

    std::optional<Found> Lookup(std::string_view name, bool external) override;

private:
    // Passes
    void RunPass();
    bool NextLine(std::string_view& line);
    void PopFrame();
    void Line(std::string_view line);
    void Replay(const LineRecord& record, std::string_view line);
    void Record(std::string_view line, const Statement& statement);
    std::uint8_t SetNumber() const { return set_ == i8080Set_ ? 1 : 2; }
    void Perform(const Statement& statement);
    bool Active() const { return conditions_.empty() || (conditions_.back().active && conditions_.back().outer); }
    void Conditional(Directive directive, const Statement& statement);

    // Problems and symbols
    void Report(std::string message);
    std::string KeyOf(std::string_view name) const;
    bool HasKey(const SymbolEntry& entry, std::string_view key) const;
    SymbolEntry* Find(std::string_view name);
    SymbolEntry& Entry(std::string_view name);
    void Define(std::string_view name, long value, SymbolEntry::Kind kind);
    void Define(SymbolEntry& entry, long value, SymbolEntry::Kind kind);
    void DefineLabel(std::string_view name, bool isPublic);
    void DefineLabel(SymbolEntry& entry, bool isPublic);

    // Values
    long Dollar() const;
    // A value that shapes the program (an address, a size, a condition, a symbol's);
    // one that a later line gives makes the first pass no more than a survey.
    Evaluated Value(std::string_view text);
    Evaluated Evaluate(std::string_view text);
    // Places a value's bytes; one that a later line gives is filled in after the first
    // pass, when nothing else waits for a later line.
    void PlaceValue(std::string_view text, int width);
    void ResolveFixups();
    std::optional<long> KnownValue(std::string_view text, const char* what);
    std::optional<int> RegisterValue(std::u16string_view operand);

    // Bytes
    Segment& Current() { return segments_[segment_]; }
    void Emit(std::uint8_t byte);
    void Place(const Evaluated& value, int width);
    void BeginStatement();
    void EndStatement();
    void SelectSegment(SegmentKind kind, std::string_view commonName);

    // Statements
    void Data(const Statement& statement, Directive directive);
    void Space(const Statement& statement);
    void Instruction(const Statement& statement);
    void DefineMacro(const Statement& statement);
    void Repeat(const Statement& statement, Directive directive);
    void CallMacro(const Macro& macro, const Statement& statement);
    bool CollectBlock(Block& block, const char* opener);
    bool PushExpansion(Frame frame);
    void Include(const Statement& statement, bool library);
    void Arguments(std::string_view operands, std::vector<std::string>& out);
    void Substitute(std::string_view line, Frame& frame);
    void Replace(std::string_view line, Frame& frame);
    bool IsOperation(std::string_view word) const;
    bool DefinesName(std::string_view word) const;
    Directive DirectiveOf(std::string_view word) const { return FindDirective(word, rules_.z80Words); }

    const AssemblyOptions& options_;
    Dialect dialect_;
    const DialectRules rules_;
    Evaluator evaluator_;
    TextLines lines_;
    std::size_t LineCount() const { return static_cast<std::size_t>(lines_.Count()); }
    // By line of the text, from the line where the first pass learns that another pass
    // follows: a program assembled in one pass keeps none.
    std::vector<LineRecord> records_;
    OperandValue registers_;
    OperationWord isOperation_, definesName_;

    // Across passes
    int pass_ = 0;
    bool changed_ = false, needAnother_ = false;
    std::size_t provisional_ = 0;  // values a later line gives, taken in the first pass
    std::size_t variablesRead_ = 0;  // values of SET symbols read
    bool shaped_ = false;          // one of them shapes the program
    bool resolving_ = false;
    std::vector<Fixup> fixups_;
    std::deque<std::string> fixupTexts_;  // the texts of fixups that macro expansions held
    int changedLine_ = -1;
    std::string changedName_;
    std::vector<SymbolEntry> symbols_;
    SymbolIndex index_;
    std::string longKey_;
    std::map<std::string, std::pair<std::string, TextLines>, std::less<>> included_;

    // In a pass
    Program program_;
    std::vector<Segment> segments_;
    std::size_t segment_ = 0;
    bool phased_ = false;
    std::uint32_t phaseStart_ = 0, phaseBase_ = 0;
    int radix_ = 10;
    const InstructionSet* set_ = nullptr;
    const InstructionSet* const i8080Set_ = &Builtin8080Set();  // asked of every name looked up
    std::vector<Condition> conditions_;
    std::deque<Frame> frames_;
    std::size_t expansions_ = 0;
    std::deque<Block> blocks_;
    std::unordered_map<std::string, Macro, StringHash, std::equal_to<>> macros_;
    int locals_ = 0;
    bool ended_ = false;
    std::size_t statements_ = 0;
    std::size_t expanded_ = 0;  // characters the macros expanded to
    char commentDelimiter_ = 0;
    std::vector<std::string> publics_;
    std::vector<int> publicLines_;

    // In a statement
    int line_ = 0;
    bool reported_ = false, overflowed_ = false;
    bool lineGone_ = false;  // the text of the line being read is no longer there
    std::uint32_t lastLabel_ = 0;     // the symbol of the label defined last
    const Encoding<char>* encoded_ = nullptr;  // the statement's instruction, when it had one
    Encoding<char> encoding_;
    std::uint32_t statementFirst_ = 0, statementAddress_ = 0;
    std::size_t statementSegment_ = 0;
    std::vector<std::string_view> parts_, blockParts_, operands_;
    Statement statement_, blockStatement_;  // of the line read, and of a block's line collected
    std::string scratch_;
};

Program Assembly::Run() {
    for (pass_ = 1;; ++pass_) {
        changed_ = needAnother_ = false;
        changedLine_ = -1;
        RunPass();
        if (options_.abandoned != nullptr && options_.abandoned->load(std::memory_order_relaxed)) break;
        if (!changed_ && !needAnother_) break;
        if (pass_ == 1 && !shaped_) {
            // Only the values of bytes waited for later lines: they are filled in now.
            ResolveFixups();
            break;
        }
        if (pass_ >= std::max(options_.passLimit, 2)) {
            if (changed_)
                program_.problems.push_back({changedLine_, "phase error: the value of " + changedName_ +
                                                                " still changes after " + std::to_string(pass_) +
                                                                " passes"});
            break;
        }
    }
    program_.passes = pass_;
    program_.symbols.reserve(symbols_.size());
    for (const SymbolEntry& entry : symbols_) {
        if (entry.definedPass != pass_) continue;
        Symbol symbol;
        symbol.name = entry.name;
        symbol.value = entry.value;
        symbol.segment = entry.segment;
        symbol.isPublic = entry.publicPass == pass_;
        symbol.external = entry.kind == SymbolEntry::External;
        symbol.line = symbol.external ? -1 : entry.line;
        program_.symbols.push_back(std::move(symbol));
    }
    for (const Segment& segment : segments_) {
        SegmentImage image;
        image.id = segment.id;
        if (segment.low < segment.high) {
            image.low = segment.low;
            image.high = segment.high;
            image.bytes.assign(segment.image.begin() + segment.low, segment.image.begin() + segment.high);
            image.written.assign(segment.written.begin() + segment.low, segment.written.begin() + segment.high);
        }
        program_.segments.push_back(std::move(image));
    }
    std::stable_sort(program_.problems.begin(), program_.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return std::move(program_);
}

void Assembly::RunPass() {
    program_ = Program{};
    // Room for a statement's bytes per line of the text, so that the longest vectors
    // of the pass are not copied as they grow (room not written is never touched).
    program_.placed.reserve(LineCount());
    program_.bytes.reserve(2 * LineCount());
    fixups_.clear();
    fixups_.reserve(LineCount() / 4);  // a value from a later line on every fourth line, as a rule more
    fixupTexts_.clear();
    for (Segment& segment : segments_) {
        if (segment.low < segment.high) {
            std::fill(segment.image.begin() + segment.low, segment.image.begin() + segment.high, 0);
            std::fill(segment.written.begin() + segment.low, segment.written.begin() + segment.high, false);
        }
        segment.low = kMemory;
        segment.high = 0;
        segment.location = 0;
        segment.overflowed = false;
    }
    if (segments_.empty()) SelectSegment(SegmentKind::Absolute, {});
    segment_ = 0;
    phased_ = false;
    radix_ = 10;
    set_ = options_.side == Side::Z80 ? &BuiltinZ80Set() : &Builtin8080Set();
    conditions_.clear();
    frames_.clear();
    expansions_ = 0;
    macros_.clear();
    blocks_.clear();
    locals_ = 0;
    ended_ = false;
    statements_ = 0;
    expanded_ = 0;
    commentDelimiter_ = 0;
    publics_.clear();
    publicLines_.clear();
    Frame text;
    text.lines = &lines_;
    frames_.push_back(std::move(text));

    std::string_view line;
    while (!ended_ && NextLine(line)) {
        if (options_.abandoned != nullptr && options_.abandoned->load(std::memory_order_relaxed)) {
            ended_ = true;
            return;
        }
        if (frames_.back().kind != Frame::Text && ++statements_ > kMostStatements) {
            Report("macros and included files give more than " + std::to_string(kMostStatements) + " lines");
            break;
        }
        Line(line);
    }
    if (!conditions_.empty() && !ended_) {
        line_ = lines_.Count() - 1;
        reported_ = false;
        Report("an IF has no ENDIF");
    }
    for (std::size_t i = 0; i < publics_.size(); ++i) {
        SymbolEntry* entry = Find(publics_[i]);
        if (entry == nullptr || entry->definedPass != pass_) {
            line_ = publicLines_[i];
            reported_ = false;
            Report("public symbol " + publics_[i] + " is not defined");
        } else {
            entry->publicPass = pass_;
        }
    }
}

bool Assembly::NextLine(std::string_view& line) {
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.kind == Frame::Expansion) {
            if (frame.next < frame.body->lines.size()) {
                Substitute(frame.body->lines[frame.next++], frame);
                line = frame.expanded;
                line_ = frame.line;
                return true;
            }
            if (++frame.round < frame.roundCount) {
                frame.next = 0;
                frame.names.resize(frame.parameterCount);
                frame.values.resize(frame.parameterCount);
                if (!frame.rounds.empty()) frame.values[0] = frame.rounds[frame.round];
                continue;
            }
        } else if (frame.next < static_cast<std::size_t>(frame.lines->Count())) {
            line = frame.lines->Line(static_cast<int>(frame.next));
            if (frame.kind == Frame::Text) frame.line = static_cast<int>(frame.next);
            ++frame.next;
            line_ = frame.line;
            return true;
        }
        PopFrame();
    }
    return false;
}

void Assembly::PopFrame() {
    const Frame& frame = frames_.back();
    if (frame.kind == Frame::Expansion) {
        --expansions_;
        if (conditions_.size() > frame.conditionDepth) conditions_.resize(frame.conditionDepth);
    }
    frames_.pop_back();
}

void Assembly::Report(std::string message) {
    if (reported_) return;
    reported_ = true;
    if (program_.problems.size() == kMostProblems) {
        program_.problems.push_back({line_, "more problems follow, not listed"});
        ended_ = true;
    }
    if (program_.problems.size() > kMostProblems) return;
    program_.problems.push_back({line_, std::move(message)});
}

std::string Assembly::KeyOf(std::string_view name) const {
    std::string key = Upper(name);
    if (rules_.dollarDigits && key.find_first_not_of('$') != std::string::npos)
        key.erase(std::remove(key.begin(), key.end(), '$'), key.end());
    if (rules_.nameLength != 0 && key.size() > rules_.nameLength) key.resize(rules_.nameLength);
    return key;
}

// KeyOf(entry.name) == key, without making the key: the name is in upper case already.
bool Assembly::HasKey(const SymbolEntry& entry, std::string_view key) const {
    const std::string_view name = entry.name;
    const bool dropDollars = rules_.dollarDigits && name.find_first_not_of('$') != std::string_view::npos;
    std::size_t length = 0;
    for (const char c : name) {
        if (c == '$' && dropDollars) continue;
        if (rules_.nameLength != 0 && length == rules_.nameLength) break;
        if (length == key.size() || key[length] != c) return false;
        ++length;
    }
    return length == key.size();
}

SymbolEntry* Assembly::Find(std::string_view name) {
    char buffer[32];
    std::string_view key;
    if (name.size() <= sizeof buffer && name.find('$') == std::string_view::npos) {
        const std::size_t length = rules_.nameLength != 0 ? std::min(name.size(), rules_.nameLength) : name.size();
        for (std::size_t i = 0; i < length; ++i) buffer[i] = UpperAscii(name[i]);
        key = std::string_view(buffer, length);
    } else {
        longKey_ = KeyOf(name);
        key = longKey_;
    }
    const std::uint32_t found = index_.Find(
        key, [this](std::uint32_t index, std::string_view wanted) { return HasKey(symbols_[index], wanted); });
    return found == SymbolIndex::kNone ? nullptr : &symbols_[found];
}

SymbolEntry& Assembly::Entry(std::string_view name) {
    if (SymbolEntry* entry = Find(name)) return *entry;
    SymbolEntry entry;
    entry.name = Upper(name);
    symbols_.push_back(std::move(entry));
    index_.Insert(static_cast<std::uint32_t>(symbols_.size() - 1), KeyOf(name));
    return symbols_.back();
}

void Assembly::Define(std::string_view name, long value, SymbolEntry::Kind kind) {
    Define(Entry(name), value, kind);
}

void Assembly::Define(SymbolEntry& entry, long value, SymbolEntry::Kind kind) {
    if (entry.definedPass == pass_ && (kind != SymbolEntry::Variable || entry.kind != SymbolEntry::Variable)) {
        if (kind == SymbolEntry::External && entry.kind == SymbolEntry::External) return;
        Report("symbol " + entry.name + " is defined twice (first at line " + std::to_string(entry.line + 1) + ")");
        return;
    }
    if (entry.everDefined && kind != SymbolEntry::Variable && entry.value != value) {
        if (!changed_) {
            changedLine_ = line_;
            changedName_ = entry.name;
        }
        changed_ = true;
    }
    entry.value = value;
    entry.kind = kind;
    entry.definedPass = pass_;
    entry.line = line_;
    entry.segment = segment_;
    entry.everDefined = true;
}

void Assembly::DefineLabel(std::string_view name, bool isPublic) {
    SymbolEntry& entry = Entry(name);
    lastLabel_ = static_cast<std::uint32_t>(&entry - symbols_.data());
    DefineLabel(entry, isPublic);
}

void Assembly::DefineLabel(SymbolEntry& entry, bool isPublic) {
    Define(entry, Dollar(), SymbolEntry::Label);
    if (isPublic) {
        publics_.push_back(entry.name);
        publicLines_.push_back(line_);
    }
}

std::optional<NameValues::Found> Assembly::Lookup(std::string_view name, bool external) {
    SymbolEntry* entry = Find(name);
    if (external && (entry == nullptr || entry->definedPass != pass_)) {
        Define(name, 0, SymbolEntry::External);
        return Found{0, true, true};
    }
    if (entry != nullptr && (entry->definedPass == pass_ || (entry->everDefined && pass_ > 1))) {
        if (entry->kind == SymbolEntry::Variable) ++variablesRead_;
        return Found{entry->value, true, entry->kind == SymbolEntry::External,
                     entry->kind == SymbolEntry::External ? 0 : entry->segment};
    }
    // 8080 assemblers give the register and instruction names values (MVI A,B loads 0).
    const bool provisional = pass_ == 1 && !resolving_;  // a later line may define it
    if (provisional) {
        needAnother_ = true;
        ++provisional_;
    }
    if (set_ == i8080Set_)
        if (const auto named = set_->ValueOfName<char>(name)) return Found{named->value, true, false};
    if (provisional) return Found{0, false, false};
    return std::nullopt;
}

long Assembly::Dollar() const {
    const std::uint32_t location = segments_[segment_].location;
    return phased_ ? (phaseBase_ + (location - phaseStart_)) & 0xFFFF : location & 0xFFFF;
}

Evaluated Assembly::Value(std::string_view text) {
    const std::size_t before = provisional_;
    const Evaluated value = Evaluate(text);
    if (provisional_ != before) shaped_ = true;
    return value;
}

Evaluated Assembly::Evaluate(std::string_view text) {
    if (const auto value = evaluator_.Evaluate(text, statementAddress_, radix_, *this)) return *value;
    Report(evaluator_.Error());
    Evaluated failed;
    failed.known = false;
    return failed;
}

void Assembly::PlaceValue(std::string_view text, int width) {
    const std::size_t before = provisional_, variables = variablesRead_;
    const Evaluated value = Evaluate(text);
    // A value filled in after the pass would read a SET symbol's last value, not its
    // value at this line: such a value takes another pass.
    if (provisional_ != before && variablesRead_ != variables) shaped_ = true;
    if (provisional_ != before && Current().location + width <= kMemory) {
        Fixup& fixup = fixups_.emplace_back();
        if (frames_.back().kind == Frame::Expansion)
            fixup.text = fixupTexts_.emplace_back(text);  // an expanded line goes with the next
        else
            fixup.text = text;  // in the text or an included file, which stay
        fixup.line = line_;
        fixup.segment = static_cast<std::uint32_t>(segment_);
        fixup.location = Current().location;
        fixup.byte = static_cast<std::uint32_t>(program_.bytes.size());
        fixup.width = static_cast<std::uint8_t>(width);
        fixup.dollar = statementAddress_;
        fixup.radix = static_cast<std::uint8_t>(radix_);
        fixup.set = set_;
    }
    Place(value, width);
}

void Assembly::ResolveFixups() {
    resolving_ = true;
    for (const Fixup& fixup : fixups_) {
        line_ = fixup.line;
        reported_ = false;
        statementAddress_ = fixup.dollar;
        radix_ = fixup.radix;
        set_ = fixup.set;
        const Evaluated value = Evaluate(fixup.text);
        if (!value.external.empty())
            program_.externals.push_back({Upper(value.external), fixup.segment, fixup.location, fixup.width});
        if (fixup.width == 1 && (value.value & 0xFF00) != 0 && (value.value & 0xFF00) != 0xFF00)
            Report("value " + Hex(value.value) + " does not fit in a byte");
        Segment& segment = segments_[fixup.segment];
        for (std::uint32_t i = 0; i < fixup.width; ++i) {
            const auto byte = static_cast<std::uint8_t>(value.value >> 8 * i);
            segment.image[fixup.location + i] = byte;
            program_.bytes[fixup.byte + i] = byte;
        }
    }
    resolving_ = false;
    std::stable_sort(program_.externals.begin(), program_.externals.end(),
                     [](const ExternalUse& a, const ExternalUse& b) {
                         return a.segment != b.segment ? a.segment < b.segment : a.address < b.address;
                     });
}

std::optional<long> Assembly::KnownValue(std::string_view text, const char* what) {
    const Evaluated value = Value(text);
    if (!value.known) {
        if (pass_ > 1 && !reported_) Report(std::string(what) + " needs a value known where it stands");
        return std::nullopt;
    }
    return value.value;
}

std::optional<int> Assembly::RegisterValue(std::u16string_view operand) {
    scratch_.clear();
    for (const char16_t c : operand) scratch_.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const bool before = needAnother_;
    const std::size_t provisional = provisional_;
    const auto value = evaluator_.Evaluate(scratch_, Dollar(), radix_, *this);
    needAnother_ = before;
    if (provisional_ != provisional) shaped_ = needAnother_ = true;  // the opcode waits for it
    if (!value || !value->known) return std::nullopt;
    return static_cast<int>(value->value);
}

void Assembly::SelectSegment(SegmentKind kind, std::string_view commonName) {
    if (phased_) {
        Report("a segment changes inside .PHASE");
        phased_ = false;
    }
    SegmentId id{kind, Upper(commonName)};
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (segments_[i].id == id) {
            segment_ = i;
            if (kind == SegmentKind::Common) segments_[i].location = 0;
            return;
        }
    Segment segment;
    segment.id = std::move(id);
    segment.image.assign(kMemory, 0);
    segment.written.assign(kMemory, false);
    segments_.push_back(std::move(segment));
    segment_ = segments_.size() - 1;
}

void Assembly::Emit(std::uint8_t byte) {
    Segment& segment = Current();
    if (segment.location >= kMemory) {
        // Once for the segment: every statement after it would say the same.
        if (!overflowed_ && !segment.overflowed) Report("bytes placed beyond 0FFFFH, the end of the 64 KiB");
        overflowed_ = segment.overflowed = true;
        return;
    }
    segment.image[segment.location] = byte;
    segment.written[segment.location] = true;
    segment.low = std::min(segment.low, segment.location);
    segment.high = std::max(segment.high, segment.location + 1);
    ++segment.location;
    program_.bytes.push_back(byte);
}

void Assembly::Place(const Evaluated& value, int width) {
    if (!value.external.empty() && Current().location < kMemory)
        program_.externals.push_back(
            {Upper(value.external), segment_, Current().location, static_cast<std::uint8_t>(width)});
    if (width == 1) {
        if (value.known && (value.value & 0xFF00) != 0 && (value.value & 0xFF00) != 0xFF00)
            Report("value " + Hex(value.value) + " does not fit in a byte");
        Emit(static_cast<std::uint8_t>(value.value));
    } else {
        Emit(static_cast<std::uint8_t>(value.value));
        Emit(static_cast<std::uint8_t>(value.value >> 8));
    }
}

void Assembly::BeginStatement() {
    reported_ = overflowed_ = false;
    encoded_ = nullptr;
    statementFirst_ = static_cast<std::uint32_t>(program_.bytes.size());
    statementAddress_ = static_cast<std::uint32_t>(Dollar());
    statementSegment_ = segment_;
}

void Assembly::EndStatement() {
    const auto count = static_cast<std::uint32_t>(program_.bytes.size()) - statementFirst_;
    if (count == 0) return;
    PlacedBytes& last = program_.placed.emplace_back();
    last.line = line_;
    last.segment = static_cast<std::uint32_t>(statementSegment_);
    last.address = statementAddress_;
    last.first = statementFirst_;
    last.count = count;
}

bool Assembly::IsOperation(std::string_view word) const {
    if (DirectiveOf(word) != Directive::None) return true;
    if (!macros_.empty() && macros_.find(Upper(word)) != macros_.end()) return true;
    return set_->IsMnemonic<char>(word);
}

bool Assembly::DefinesName(std::string_view word) const {
    const Directive directive = DirectiveOf(word);
    return directive == Directive::Equ || directive == Directive::Set || directive == Directive::Macro;
}

void Assembly::Line(std::string_view line) {
    reported_ = false;
    if (commentDelimiter_ != 0) {
        if (line.find(commentDelimiter_) != std::string_view::npos) commentDelimiter_ = 0;
        return;
    }
    if (line.empty()) return;
    if (line[0] == '*' && rules_.starComments) return;
    // The control lines of Intel's and Digital Research's assemblers ($TITLE, $MOD85)
    // change nothing in the bytes but $INCLUDE(FILE), which includes.
    if (line[0] == '$' && line.size() > 1 && (line[1] | 0x20) >= 'a' && (line[1] | 0x20) <= 'z') {
        const std::size_t open = line.find('(');
        if (Upper(line.substr(1, open == std::string_view::npos ? line.size() : open - 1)) == "INCLUDE" &&
            open != std::string_view::npos) {
            const std::size_t close = line.find(')', open);
            std::string_view name = line.substr(open + 1, close == std::string_view::npos ? npos : close - open - 1);
            // An ISIS drive prefix (:F1:) names no folder here.
            if (name.size() > 4 && name[0] == ':' && name[3] == ':') name.remove_prefix(4);
            if (!Active()) return;
            Statement statement;
            statement.operation = "$INCLUDE";
            statement.operands = WithoutBlanks<char>(name);
            BeginStatement();
            Include(statement, false);
            return;
        }
        if (line.find(':') == std::string_view::npos) return;
    }
    const bool fromText = frames_.back().kind == Frame::Text;
    if (fromText && pass_ > 1 && macros_.empty() && !records_.empty()) {
        const LineRecord& record = records_[static_cast<std::size_t>(line_)];
        if (record.set == SetNumber()) {
            if (Active()) Replay(record, line);
            return;
        }
    }
    SplitLine(line, rules_, isOperation_, parts_);
    const std::vector<std::string_view>& parts = parts_;
    const OperationWord& isOperation = isOperation_;
    const OperationWord& definesName = definesName_;
    lineGone_ = false;
    for (std::size_t i = 0; i < parts.size() && !ended_ && !lineGone_; ++i) {
        ReadStatement(parts[i], i == 0, rules_, isOperation, definesName, statement_);
        const Statement& statement = statement_;
        BeginStatement();
        Perform(statement);
        if (fromText && pass_ == 1 && parts.size() == 1 && encoded_ != nullptr && !reported_ && macros_.empty())
            Record(line, statement);
        EndStatement();
    }
}

void Assembly::Record(std::string_view line, const Statement& statement) {
    const std::size_t begin = static_cast<std::size_t>(encoded_->value.data() - line.data());
    if (!shaped_ || statement.earlierCount != 0 || line.size() > 0xFFFF ||
        (encoded_->valueWidth != 0 && begin > line.size()))
        return;
    if (records_.empty()) records_.resize(LineCount());
    LineRecord& record = records_[static_cast<std::size_t>(line_)];
    record.opcode = encoded_->opcode;
    record.opcodeLength = encoded_->opcodeLength;
    record.valueWidth = encoded_->valueWidth;
    record.set = SetNumber();
    record.publicLabel = statement.publicLabel;
    record.label = statement.label.empty() ? ~std::uint32_t(0) : lastLabel_;
    if (encoded_->valueWidth != 0) {
        record.valueBegin = static_cast<std::uint16_t>(begin);
        record.valueLength = static_cast<std::uint16_t>(encoded_->value.size());
    }
}

void Assembly::Replay(const LineRecord& record, std::string_view line) {
    BeginStatement();
    if (record.label != ~std::uint32_t(0)) DefineLabel(symbols_[record.label], record.publicLabel);
    for (std::size_t i = 0; i < record.opcodeLength; ++i) Emit(record.opcode[i]);
    if (record.valueWidth != 0) PlaceValue(line.substr(record.valueBegin, record.valueLength), record.valueWidth);
    EndStatement();
}

void Assembly::Conditional(Directive directive, const Statement& statement) {
    if (directive == Directive::Else) {
        if (conditions_.empty() || conditions_.back().sawElse) return Report("ELSE without IF");
        Condition& condition = conditions_.back();
        condition.sawElse = true;
        condition.active = !condition.taken;
        condition.taken = true;
        return;
    }
    if (directive == Directive::Endif) {
        if (conditions_.empty() || conditions_.size() <= (frames_.back().kind == Frame::Expansion
                                                              ? frames_.back().conditionDepth
                                                              : 0))
            return Report("ENDIF without IF");
        conditions_.pop_back();
        return;
    }
    Condition condition;
    condition.outer = Active();
    if (condition.outer) {
        bool holds = false;
        switch (directive) {
            case Directive::If:
            case Directive::Ife: {
                const auto value = KnownValue(statement.operands, "IF");
                holds = value.value_or(0) != 0;
                if (directive == Directive::Ife) holds = !holds;
                break;
            }
            case Directive::If1:
            case Directive::If2:
                // The bytes are those of the second pass, as MACRO-80 writes them.
                if (pass_ == 1) needAnother_ = shaped_ = true;
                holds = (pass_ == 1) == (directive == Directive::If1);
                break;
            case Directive::Ifdef:
            case Directive::Ifndef: {
                const SymbolEntry* entry = Find(WithoutBlanks<char>(statement.operands));
                holds = entry != nullptr && entry->definedPass == pass_;
                if (directive == Directive::Ifndef) holds = !holds;
                break;
            }
            case Directive::Ifb:
            case Directive::Ifnb:
                holds = WithoutBlanks<char>(WithoutAngles(statement.operands)).empty();
                if (directive == Directive::Ifnb) holds = !holds;
                break;
            case Directive::Ifidn:
            case Directive::Ifdif: {
                SplitOperands(statement.operands, true, operands_);
                holds = operands_.size() == 2 && WithoutAngles(operands_[0]) == WithoutAngles(operands_[1]);
                if (directive == Directive::Ifdif) holds = !holds;
                break;
            }
            default: break;
        }
        condition.active = condition.taken = holds;
    }
    conditions_.push_back(condition);
}

void Assembly::Perform(const Statement& statement) {
    const Directive directive = DirectiveOf(statement.operation);
    if (IsConditional(directive)) return Conditional(directive, statement);
    if (!Active()) return;

    const bool namesIt = directive == Directive::Equ || directive == Directive::Set || directive == Directive::Macro;
    for (std::size_t i = 0; i < statement.earlierCount; ++i)
        DefineLabel(statement.earlierLabels[i], statement.earlierPublic[i]);
    if (!statement.label.empty() && !namesIt) DefineLabel(statement.label, statement.publicLabel);
    if (statement.operation.empty()) {
        if (!statement.operands.empty()) Report("'" + std::string(statement.operands) + "' is no statement");
        return;
    }
    switch (directive) {
        case Directive::None: {
            if (!macros_.empty()) {
                const auto macro = macros_.find(Upper(statement.operation));
                if (macro != macros_.end()) return CallMacro(macro->second, statement);
            }
            return Instruction(statement);
        }
        case Directive::Org: {
            if (const auto value = KnownValue(statement.operands, "ORG")) {
                if (phased_)
                    phaseBase_ = static_cast<std::uint32_t>(*value), phaseStart_ = Current().location;
                else
                    Current().location = static_cast<std::uint32_t>(*value);
            }
            return;
        }
        case Directive::Byte:
        case Directive::Word:
        case Directive::Characters: return Data(statement, directive);
        case Directive::Space: return Space(statement);
        case Directive::Equ:
        case Directive::Set: {
            if (statement.label.empty()) return Report(std::string(statement.operation) + " needs a name");
            const Evaluated value = Value(statement.operands);
            SymbolEntry& entry = Entry(statement.label);
            Define(entry, value.value, directive == Directive::Equ ? SymbolEntry::Constant : SymbolEntry::Variable);
            if (entry.definedPass == pass_ && entry.line == line_) entry.segment = value.segment;
            return;
        }
        case Directive::End:
            if (!statement.operands.empty()) {
                const Evaluated value = Value(statement.operands);
                program_.start = static_cast<std::uint32_t>(value.value);
            }
            ended_ = true;
            return;
        case Directive::Phase:
            if (const auto value = KnownValue(statement.operands, ".PHASE")) {
                phased_ = true;
                phaseStart_ = Current().location;
                phaseBase_ = static_cast<std::uint32_t>(*value);
            }
            return;
        case Directive::Dephase: phased_ = false; return;
        case Directive::AbsoluteSegment: return SelectSegment(SegmentKind::Absolute, {});
        case Directive::CodeSegment: return SelectSegment(SegmentKind::Code, {});
        case Directive::DataSegment: return SelectSegment(SegmentKind::Data, {});
        case Directive::CommonBlock: {
            std::string_view name = WithoutBlanks<char>(statement.operands);
            if (name.size() >= 2 && name.front() == '/' && name.back() == '/') name = name.substr(1, name.size() - 2);
            return SelectSegment(SegmentKind::Common, WithoutBlanks<char>(name));
        }
        case Directive::Public:
        case Directive::External:
            SplitOperands(statement.operands, false, operands_);
            for (const std::string_view name : operands_) {
                if (name.empty() || !IsNameByte(name[0])) {
                    Report("'" + std::string(name) + "' is no symbol name");
                    continue;
                }
                if (directive == Directive::External) {
                    Define(name, 0, SymbolEntry::External);
                } else {
                    publics_.push_back(Upper(name));
                    publicLines_.push_back(line_);
                }
            }
            return;
        case Directive::Mode8080: set_ = &Builtin8080Set(); return;
        case Directive::ModeZ80: set_ = &BuiltinZ80Set(); return;
        case Directive::Radix: {
            const int saved = radix_;
            radix_ = 10;
            const auto value = KnownValue(statement.operands, ".RADIX");
            radix_ = saved;
            if (value && *value >= 2 && *value <= 16)
                radix_ = static_cast<int>(*value);
            else if (value)
                Report(".RADIX takes 2 to 16, not " + std::to_string(*value));
            return;
        }
        case Directive::Macro: return DefineMacro(statement);
        case Directive::Rept:
        case Directive::Irp:
        case Directive::Irpc: return Repeat(statement, directive);
        case Directive::Endm: return Report("ENDM without MACRO, REPT, IRP or IRPC");
        case Directive::Local: {
            Frame* frame = frames_.back().kind == Frame::Expansion ? &frames_.back() : nullptr;
            if (frame == nullptr) return Report("LOCAL outside a macro");
            SplitOperands(statement.operands, false, operands_);
            for (const std::string_view name : operands_) {
                char generated[16];
                std::snprintf(generated, sizeof generated, "??%04d", ++locals_ % 10000);
                frame->names.push_back(Upper(name));
                frame->values.emplace_back(generated);
            }
            return;
        }
        case Directive::Exitm:
            if (expansions_ == 0) return Report("EXITM outside a macro");
            while (frames_.back().kind != Frame::Expansion) PopFrame();
            PopFrame();
            lineGone_ = true;
            return;
        case Directive::Include:
        case Directive::Library: return Include(statement, directive == Directive::Library);
        case Directive::Comment: {
            const std::string_view text = WithoutBlanks<char>(statement.operands);
            if (text.empty()) return Report(".COMMENT needs a delimiter");
            if (text.find(text[0], 1) == std::string_view::npos) commentDelimiter_ = text[0];
            return;
        }
        case Directive::Error: return Report("ERROR: " + std::string(statement.operands));
        case Directive::Ignored: return;
        default: return;
    }
}

void Assembly::Data(const Statement& statement, Directive directive) {
    if (statement.operands.empty()) return Report(std::string(statement.operation) + " needs a value");
    std::string& text = scratch_;
    std::string_view rest = statement.operands, item;
    for (bool more = true; more && !overflowed_;) {
        more = TakeOperand(rest, false, item);
        if (item.empty()) {
            Report("a value is missing");
            if (directive != Directive::Word) Emit(0);
            continue;
        }
        const bool quoted = item[0] == '\'' || (item[0] == '"' && rules_.doubleQuotes);
        if (quoted && directive != Directive::Word) {
            const std::size_t end = Evaluator::ReadQuoted(item, 0, text);
            if (end == item.size()) {
                for (std::size_t i = 0; i < text.size() && !overflowed_; ++i) {
                    const bool last = i + 1 == text.size();
                    Emit(static_cast<std::uint8_t>(text[i] | (last && directive == Directive::Characters ? 0x80 : 0)));
                }
                continue;
            }
        }
        PlaceValue(item, directive == Directive::Word ? 2 : 1);
    }
}

void Assembly::Space(const Statement& statement) {
    SplitOperands(statement.operands, false, operands_);
    if (operands_.empty() || operands_.size() > 2) return Report("DS takes a size and perhaps a fill value");
    const std::string_view fillText = operands_.size() == 2 ? operands_[1] : std::string_view();
    const auto size = KnownValue(operands_[0], "DS");
    if (!size) return;
    if (Current().location + *size > kMemory) {
        // Once for the segment, as for bytes placed beyond it.
        if (!Current().overflowed) Report("DS of " + Hex(*size) + " bytes reaches beyond 0FFFFH, the end of the 64 KiB");
        Current().overflowed = true;
        return;
    }
    if (fillText.empty()) {
        Current().location += static_cast<std::uint32_t>(*size);
        return;
    }
    const Evaluated fill = Value(fillText);
    if (fill.known && (fill.value & 0xFF00) != 0 && (fill.value & 0xFF00) != 0xFF00)
        Report("value " + Hex(fill.value) + " does not fit in a byte");
    for (long i = 0; i < *size; ++i) Emit(static_cast<std::uint8_t>(fill.value));
}

void Assembly::Instruction(const Statement& statement) {
    const OperandValue* registers = set_ == i8080Set_ ? &registers_ : nullptr;
    auto encoding = set_->Encode<char>(statement.code, registers);
    const bool restartByValue = !encoding && Upper(statement.operation) == "RST";
    if (restartByValue) {
        // A restart named by an expression: its value picks the form.
        const Evaluated value = Value(statement.operands);
        scratch_ = std::string(statement.operation) + " " + std::to_string(value.value);
        encoding = set_->Encode<char>(scratch_, nullptr);
        if (!encoding && !reported_) return Report("RST takes 0 to 7 or 0, 8, ... 38H, not " + Hex(value.value));
    }
    if (!encoding) {
        if (set_->IsMnemonic<char>(statement.operation))
            return Report("'" + std::string(statement.code) + "' has operands that no form of " +
                          Upper(statement.operation) + " takes");
        return Report("unknown operation " + Upper(statement.operation));
    }
    if (!restartByValue) {  // the line alone gives these bytes: a later pass may replay them
        encoding_ = *encoding;
        encoded_ = &encoding_;
    }
    for (std::size_t i = 0; i < encoding->opcodeLength; ++i) Emit(encoding->opcode[i]);
    if (encoding->valueWidth == 0) return;
    PlaceValue(encoding->value, encoding->valueWidth);
}

void Assembly::Arguments(std::string_view operands, std::vector<std::string>& out) {
    SplitOperands(operands, true, operands_);
    const std::vector<std::string_view> items = operands_;
    for (const std::string_view item : items) {
        if (!item.empty() && item[0] == '%') {
            const Evaluated value = Value(item.substr(1));
            out.push_back(std::to_string(value.value));
        } else {
            out.emplace_back(WithoutAngles(item));
        }
    }
}

bool Assembly::CollectBlock(Block& block, const char* opener) {
    // The rest of the line that opens the block is not read: its text may be gone.
    lineGone_ = true;
    Frame& frame = frames_.back();
    const int line = line_;
    int depth = 1;
    const OperationWord& isOperation = isOperation_;
    const OperationWord& definesName = definesName_;
    const std::size_t frameIndex = frames_.size();
    for (;;) {
        bool more = false;
        std::string_view text;
        if (frame.kind == Frame::Expansion) {
            if (frame.next < frame.body->lines.size()) {
                Substitute(frame.body->lines[frame.next++], frame);
                text = frame.expanded;
                more = true;
            }
        } else if (frame.next < static_cast<std::size_t>(frame.lines->Count())) {
            text = frame.lines->Line(static_cast<int>(frame.next++));
            if (frame.kind == Frame::Text) frame.line = static_cast<int>(frame.next - 1);
            more = true;
        }
        if (!more || frames_.size() != frameIndex) {
            line_ = line;
            reported_ = false;
            Report(std::string(opener) + " has no ENDM");
            return false;
        }
        SplitLine(text, rules_, isOperation_, blockParts_);
        ReadStatement(blockParts_[0], true, rules_, isOperation, definesName, blockStatement_);
        const Statement& statement = blockStatement_;
        const Directive directive = DirectiveOf(statement.operation);
        if (directive == Directive::Macro || directive == Directive::Rept || directive == Directive::Irp ||
            directive == Directive::Irpc)
            ++depth;
        if (directive == Directive::Endm && --depth == 0) return true;
        // ";;" starts a comment that the expansions leave out.
        std::size_t cut = text.size();
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '\'' || text[i] == '"') {
                const std::size_t end = QuotedConstantEnd<char>(text, i);
                if (end != npos) i = end - 1;
            } else if (text[i] == ';' && text[i + 1] == ';') {
                cut = i;
                break;
            }
        }
        block.lines.emplace_back(text.substr(0, cut));
    }
}

void Assembly::DefineMacro(const Statement& statement) {
    // Collecting the body reads on past the line the statement's text is in.
    const std::string label(statement.label), operands(statement.operands);
    std::string_view name = label;
    std::string_view parameters = operands;
    if (name.empty()) {
        // MACRO NAME, PARAMETERS: the Zilog-syntax form.
        const std::size_t end = NameEnd<char>(parameters, 0);
        name = parameters.substr(0, end);
        parameters = parameters.substr(end);
        const std::size_t next = SkipBlanks<char>(parameters, 0);
        if (next < parameters.size() && parameters[next] == ',') parameters = parameters.substr(next + 1);
    }
    Block& block = blocks_.emplace_back();
    if (!CollectBlock(block, "MACRO")) return;
    if (name.empty()) return Report("MACRO needs a name");
    Macro macro;
    SplitOperands(parameters, false, operands_);
    for (const std::string_view parameter : operands_) macro.parameters.push_back(Upper(parameter));
    macro.body = &block;
    macros_[Upper(name)] = std::move(macro);
}

bool Assembly::PushExpansion(Frame frame) {
    if (expansions_ >= static_cast<std::size_t>(std::max(options_.macroDepthLimit, 1))) {
        Report("macros nested more than " + std::to_string(options_.macroDepthLimit) +
               " deep: does a macro call itself?");
        return false;
    }
    frame.kind = Frame::Expansion;
    frame.line = line_;
    frame.parameterCount = frame.names.size();
    frame.conditionDepth = conditions_.size();
    ++expansions_;
    frames_.push_back(std::move(frame));
    return true;
}

void Assembly::Repeat(const Statement& statement, Directive directive) {
    const char* opener = directive == Directive::Rept ? "REPT" : directive == Directive::Irp ? "IRP" : "IRPC";
    // Collecting the body reads on past the line the statement's text is in.
    const std::string operands(statement.operands);
    Block& block = blocks_.emplace_back();
    if (!CollectBlock(block, opener)) return;
    Frame frame;
    frame.body = &block;
    if (directive == Directive::Rept) {
        const auto count = KnownValue(operands, "REPT");
        if (!count || *count == 0) return;
        frame.roundCount = static_cast<std::size_t>(*count);
    } else {
        SplitOperands(operands, true, operands_);
        if (operands_.size() < 2 || operands_[0].empty() || (directive == Directive::Irpc && operands_.size() > 2))
            return Report(std::string(opener) + " takes a parameter and its values");
        frame.names.push_back(Upper(operands_[0]));
        // IRP X,<1,2> as MACRO-80 writes it, or IRP X,1,2 as pasmo also reads it.
        const std::string_view values =
            operands_.size() == 2 ? WithoutAngles(operands_[1])
                                  : std::string_view(operands_[1].data(),
                                                     operands_.back().data() + operands_.back().size() -
                                                         operands_[1].data());
        if (directive == Directive::Irp) {
            Arguments(values, frame.rounds);
        } else {
            for (const char c : values) frame.rounds.emplace_back(1, c);
        }
        if (frame.rounds.empty()) return;
        frame.roundCount = frame.rounds.size();
        frame.values.push_back(frame.rounds[0]);
    }
    PushExpansion(std::move(frame));
}

void Assembly::CallMacro(const Macro& macro, const Statement& statement) {
    Frame frame;
    frame.body = macro.body;
    frame.names = macro.parameters;
    Arguments(statement.operands, frame.values);
    frame.values.resize(frame.names.size());
    PushExpansion(std::move(frame));
}

// The line with each name of the expansion replaced by what it stands for; "&" joins
// a name to what stands beside it and goes. Inside quotes only a name beside "&" is
// replaced.
void Assembly::Substitute(std::string_view line, Frame& frame) {
    std::string& out = frame.expanded;
    out.clear();
    if (expanded_ > kMostExpanded) {
        Report("macros expand to more than " + std::to_string(kMostExpanded >> 20) + " MiB of text");
        ended_ = true;
        return;
    }
    Replace(line, frame);
    expanded_ += out.size() + 1;
}

void Assembly::Replace(std::string_view line, Frame& frame) {
    std::string& out = frame.expanded;
    if (frame.names.empty()) {
        out.assign(line);
        return;
    }
    const auto valueOf = [&](std::string_view word) -> const std::string* {
        for (std::size_t i = frame.names.size(); i-- > 0;) {
            const std::string& name = frame.names[i];
            if (name.size() != word.size()) continue;
            bool same = true;
            for (std::size_t k = 0; same && k < word.size(); ++k) same = UpperAscii(word[k]) == name[k];
            if (same) return &frame.values[i];
        }
        return nullptr;
    };
    char quote = 0;
    bool lastReplaced = false;
    for (std::size_t i = 0; i < line.size();) {
        if (out.size() > kLongestExpansion) {
            // Arguments that grow with each call of a recursive macro: cut short.
            Report("a macro expands to a line of more than " + std::to_string(kLongestExpansion) + " characters");
            out.resize(kLongestExpansion);
            return;
        }
        const char c = line[i];
        if (IsNameByte(c)) {
            const std::size_t end = NameEnd<char>(line, i);
            const std::string_view word = line.substr(i, end - i);
            const bool besideAmpersand = (i > 0 && line[i - 1] == '&') || (end < line.size() && line[end] == '&');
            const std::string* value = quote == 0 || besideAmpersand ? valueOf(word) : nullptr;
            if (value != nullptr) {
                if (!out.empty() && out.back() == '&' && i > 0 && line[i - 1] == '&') out.pop_back();
                out += *value;
            } else {
                out += word;
            }
            lastReplaced = value != nullptr;
            i = end;
            continue;
        }
        if (c == '&') {
            const std::size_t end = NameEnd<char>(line, i + 1);
            // An "&" after a replaced name goes; one before a name waits for that name.
            if (!lastReplaced && !(end > i + 1 && valueOf(line.substr(i + 1, end - i - 1)))) out.push_back(c);
            lastReplaced = false;
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') quote = quote == 0 ? c : quote == c ? 0 : quote;
        if (c == ';' && quote == 0) {
            out.append(line.substr(i));
            break;
        }
        out.push_back(c);
        lastReplaced = false;
        ++i;
    }
}

void Assembly::Include(const Statement& statement, bool library) {
    std::string name(WithoutAngles(statement.operands));
    if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    if (name.empty()) return Report(std::string(statement.operation) + " needs a file name");
    if (library && name.find('.') == std::string::npos) name += ".LIB";
    const std::string key = Upper(name);
    std::size_t depth = 0;
    for (const Frame& frame : frames_) {
        if (frame.kind != Frame::Include) continue;
        ++depth;
        if (frame.includeName == key) return Report("file " + name + " includes itself");
    }
    if (depth >= kDeepestInclude)
        return Report("files included more than " + std::to_string(kDeepestInclude) + " deep");
    auto found = included_.find(key);
    if (found == included_.end()) {
        if (!options_.include) return Report("no file can be included here (" + name + ")");
        auto text = options_.include(name);
        if (!text) return Report("cannot read the included file " + name);
        auto& entry = included_[key];
        entry.first = std::move(*text);
        entry.second = TextLines(entry.first);
        found = included_.find(key);
    }
    Frame frame;
    frame.kind = Frame::Include;
    frame.lines = &found->second.second;
    frame.line = line_;
    frame.includeName = key;
    frames_.push_back(std::move(frame));
}

}  // namespace

Program Assemble(std::string_view text, const AssemblyOptions& options) {
    Assembly assembly(text, options);
    return assembly.Run();
}

}  // namespace mnemora::assembly
