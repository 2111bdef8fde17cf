#include "engine/DialectWords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "embedded/DirectiveWords.h"
#include "embedded/ExpressionOperators.h"
#include "embedded/Instructions8080.h"
#include "embedded/InstructionsZ80.h"
#include "engine/PseudoOps.h"
#include "engine/TableFields.h"
#include "storage/TextRules.h"

namespace mnemora {

namespace {

// The rows of the directive words table (resources/instructions/directives.txt).
struct DirectiveRow {
    std::string_view word;
    unsigned classes = 0;
    bool copied = false;
};

constexpr std::size_t CountRows(std::string_view table) {
    std::size_t rows = 0;
    for (std::string_view line : Fields(table, '\n')) rows += !TableRow(line).empty();
    return rows;
}

constexpr std::size_t kDirectiveRowCount = CountRows(embedded::DirectiveWords);

// A row that does not follow the table's format stops the build here.
constexpr std::array<DirectiveRow, kDirectiveRowCount> ReadDirectiveRows() {
    constexpr std::pair<std::string_view, unsigned> kClassNames[] = {
        {"directive", kDialectDirective}, {"defines", kDefiningWord},   {"opens-block", kOpensMacroBlock},
        {"free-text", kTakesFreeText},    {"values", kTakesValues},     {"indented", kIndentedDirective},
        {"z80", kZ80Directive},
    };
    std::array<DirectiveRow, kDirectiveRowCount> rows{};
    std::size_t count = 0;
    for (std::string_view line : Fields(embedded::DirectiveWords, '\n')) {
        line = TableRow(line);
        if (line.empty()) continue;
        std::array<std::string_view, 2> fields;
        if (Fields(line, '\t').Take(fields) != 2) throw std::invalid_argument("directive words: a row is WORD TAB classes");
        DirectiveRow& row = rows[count++];
        row.word = fields[0];
        for (std::string_view name : Fields(fields[1], ',')) {
            const auto known = std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                            [name](const auto& entry) { return entry.first == name; });
            if (name == "copied")
                row.copied = true;
            else if (known != std::end(kClassNames))
                row.classes |= known->second;
            else
                throw std::invalid_argument("directive words: no such class");
        }
    }
    return rows;
}

constexpr std::array<DirectiveRow, kDirectiveRowCount> kDirectiveRows = ReadDirectiveRows();

// The words an instruction table names as mnemonics (the first field of its forms and
// its ".other-mnemonics" row), its reserved words (`.reserved`) or its register names
// (the names of `.values`), each given to `take`.
enum class TableWords { Mnemonics, Reserved, RegisterNames };
template <class Take>
constexpr void ForEachWord(std::string_view table, TableWords which, Take take) {
    for (std::string_view line : Fields(table, '\n')) {
        line = TableRow(line);
        if (line.empty()) continue;
        std::array<std::string_view, 3> fields;
        const std::size_t count = Fields(line, '\t').Take(fields);
        const bool list = count == 2 && ((which == TableWords::Mnemonics && fields[0] == ".other-mnemonics") ||
                                         (which == TableWords::Reserved && fields[0] == ".reserved") ||
                                         (which == TableWords::RegisterNames && fields[0] == ".values"));
        if (list) {
            for (std::string_view word : Fields(fields[1], ',')) take(KeyOf(word.substr(0, word.find('='))));
        } else if (which == TableWords::Mnemonics && count == 3 && fields[0].front() != '.') {
            take(KeyOf(fields[0]));
        }
    }
}

// The words 8080 assemblers read as operators: the words of the operator table with a
// level for them.
constexpr WordTable<bool, 64> kOperatorWords = [] {
    WordTable<bool, 64> words;
    for (std::string_view line : Fields(embedded::ExpressionOperators, '\n')) {
        line = TableRow(line);
        std::array<std::string_view, 3> fields;  // the operator, its kind, its 8080 level
        if (line.empty() || Fields(line, '\t').Take(fields) < 4) continue;
        if (fields[0].front() >= 'A' && fields[0].front() <= 'Z' && fields[2] != "-") words.Insert(KeyOf(fields[0]));
    }
    return words;
}();

// The classes of every word, by key.
using ClassTable = WordTable<unsigned, 1024>;  // about 330 words

constexpr ClassTable MakeClassTable() {
    ClassTable table;
    ForEachWord(embedded::Instructions8080, TableWords::Mnemonics, [&](WordKey key) { table[key] |= kMnemonic8080; });
    for (const DirectiveRow& row : kDirectiveRows) {
        if (row.word.find(' ') != std::string_view::npos) continue;  // BYTE EXT and its kin
        if (KeyOf(row.word) == 0) throw std::invalid_argument("directive words: a word has 1 to 8 ASCII characters");
        table[KeyOf(row.word)] |= row.classes;
    }
    // The Z80's mnemonics, registers and conditions that 8080 sources may use as names:
    // not the 8080's own mnemonics and registers, its operators (AND, OR, XOR) or its
    // directives (SET).
    WordTable<bool> registers8080;
    ForEachWord(embedded::Instructions8080, TableWords::RegisterNames, [&](WordKey key) { registers8080.Insert(key); });
    const auto reserve = [&](WordKey key) {
        const unsigned* classes = table.Find(key);
        const bool taken = (classes && (*classes & (kMnemonic8080 | kDialectDirective))) ||
                           registers8080.Contains(key) || kOperatorWords.Contains(key);
        if (!taken) table[key] |= kZ80Reserved;
    };
    ForEachWord(embedded::InstructionsZ80, TableWords::Reserved, reserve);
    ForEachWord(embedded::InstructionsZ80, TableWords::Mnemonics, reserve);
    return table;
}

// Read from the tables as the program is compiled: every run needs it at once.
constexpr ClassTable kClassTable = MakeClassTable();

unsigned ClassesOf(WordKey key) {
    const unsigned* classes = kClassTable.Find(key);
    return classes != nullptr ? *classes : 0;
}

}  // namespace

namespace directive_words {

constexpr Table kTable = [] {
    Table table;
    for (const DirectiveRow& row : kDirectiveRows) {
        if (!row.copied) continue;
        std::string_view word = row.word;
        const bool afterByte = word.starts_with("BYTE ");
        if (afterByte) word.remove_prefix(5);
        (afterByte ? table.wordsAfterByte : table.words).Insert(KeyOf(word));
    }
    return table;
}();

}  // namespace directive_words

const std::vector<std::string_view>& DirectiveLineWords() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> copied;
        for (const DirectiveRow& row : kDirectiveRows)
            if (row.copied) copied.push_back(row.word);
        return copied;
    }();
    return words;
}

std::size_t NameLengthAt(std::string_view text, std::size_t from) {
    if (from >= text.size() || (text[from] >= '0' && text[from] <= '9')) return 0;
    return NameEnd(text, from) - from;
}

Word ReadWord(std::string_view text, std::size_t from) {
    Word word;
    if (from < text.size()) word.text = text.substr(from, text[from] == '=' ? 1 : NameLengthAt(text, from));
    word.key = KeyOf(word.text);
    word.classes = ClassesOf(word.key);
    return word;
}

unsigned WordClassesOfKey(WordKey key) { return ClassesOf(key); }

}  // namespace mnemora
