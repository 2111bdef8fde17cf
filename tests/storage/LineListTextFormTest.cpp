// The line rules of both list forms, without files.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "storage/FileError.h"
#include "storage/LineList.h"

namespace mnemora {
namespace {

std::vector<std::u16string> Lines(const LineList& list) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    return lines;
}

struct TextCase {
    std::u16string text;
    std::vector<std::u16string> lines;
};

TEST(LineListTextForm, CountsPhysicalLinesLessAnEmptyLastOne) {
    const std::vector<TextCase> cases = {
        {u"", {}},
        {u"A", {u"A"}},
        {u"A\r\n", {u"A"}},
        {u"A\r\nB", {u"A", u"B"}},
        {u"A\r\n\r\n", {u"A", u""}},
        {u"\r\n", {u""}},
        // A CR or LF outside a CR LF pair is an ordinary character of its line.
        {u"A\rB\nC\r\nD", {u"A\rB\nC", u"D"}},
        {u"A\r\r\nB", {u"A\r", u"B"}},
    };
    for (const TextCase& c : cases) {
        LineList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << "text of " << c.text.size() << " characters";
        EXPECT_EQ(list.Text(), c.text);
        EXPECT_EQ(list.Strings(list.Count()), u"");
        EXPECT_EQ(list.Strings(-1), u"");
    }
}

struct AddCase {
    std::u16string start;
    std::vector<std::u16string> added;
    std::u16string text;
    int count;
};

TEST(LineListTextForm, AddFollowsTheLineEndOfTheText) {
    const std::vector<AddCase> cases = {
        {u"", {u"A", u"", u"B"}, u"A\r\n\r\nB\r\n", 3},
        {u"", {u""}, u"\r\n", 1},
        // Loaded from a file without a final line end.
        {u"A\r\nB", {u""}, u"A\r\nB\r\n", 2},
        {u"A\r\nB", {u"", u"C"}, u"A\r\nB\r\nC\r\n", 3},
        {u"A\r\nB", {u"C"}, u"A\r\nB\r\nC", 3},
        // A lone CR at the end does not pair with the CR LF that Add puts behind it.
        {u"A\r", {u"B"}, u"A\r\r\nB", 2},
        // A line that itself holds CR LF adds two lines.
        {u"", {u"A\r\nB"}, u"A\r\nB\r\n", 2},
    };
    for (const AddCase& c : cases) {
        LineList list;
        list.SetText(c.start);
        for (const std::u16string& line : c.added) list.Add(line);
        EXPECT_EQ(list.Text(), c.text);
        EXPECT_EQ(list.Count(), c.count);
    }
}

TEST(LineListTextForm, ReadersSeeAtMost4096CharactersOfALine) {
    LineList list;
    list.Add(std::u16string(5000, u'x'));
    list.Add(u"next");
    EXPECT_EQ(list.Strings(0), std::u16string(4096, u'x'));
    EXPECT_EQ(list.Strings(1), u"next");
    EXPECT_EQ(list.Text().size(), 5000u + 2 + 4 + 2);
    std::u16string whole;  // what a translation reads
    list.WholeLine(0, whole);
    EXPECT_EQ(whole, std::u16string(5000, u'x'));
}

// Counts are ints: a text of 2^31 lines (2^31 - 1 lone LFs and one more character) is
// refused in the words of the character cap instead of wrapping the count.
TEST(LineListTextForm, MoreLinesThanACountHoldsAreRefused) {
    constexpr std::size_t kLineEnds = 0x7FFFFFFF;
    TextBuffer<char> bytes;
    bytes.reserve(kLineEnds + 1);
    std::fill_n(bytes.grow(kLineEnds), kLineEnds, '\n');
    bytes.push_back('x');
    LineList list;
    list.Add(u"former");
    try {
        list.LoadFromBytes(std::move(bytes));
        ADD_FAILURE() << "no error; Count() is " << list.Count();
    } catch (const FileError& error) {
        EXPECT_EQ(error.Message(), u"Text exceeds memo capacity");
    }
    EXPECT_EQ(list.Count(), 1);
}

TEST(LineListTextForm, WideCharactersWidenTheStoreWithoutChangingLines) {
    LineList list;
    list.Add(u"caf\u00e9");
    list.Add(u"\u20ac 5");
    list.Add(u"\U0001F600");
    EXPECT_EQ(Lines(list), (std::vector<std::u16string>{u"caf\u00e9", u"\u20ac 5", u"\U0001F600"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), u"");
}

// The text in UTF-8 is what the browser page shows: the same characters whether the
// store holds them as Windows-1252 bytes or widened, a lone surrogate as U+FFFD.
TEST(LineListTextForm, Utf8TextHoldsTheSameCharactersInEitherStore) {
    const struct {
        std::u16string line;
        std::string utf8;
    } cases[] = {
        {u"MVI A,0 ; Pr\u00fcfung \u20ac\u0081",
         "MVI A,0 ; Pr\xC3\xBC"
         "fung \xE2\x82\xAC\xC2\x81\r\n"},
        {u"DB '\U0001F600' \u0100", "DB '\xF0\x9F\x98\x80' \xC4\x80\r\n"},
        {std::u16string(u"x\xD800y"), "x\xEF\xBF\xBDy\r\n"},
    };
    for (const auto& c : cases) {
        LineList list;
        list.Add(c.line);
        EXPECT_EQ(list.Utf8Text(), c.utf8);
    }
}

TEST(LineListTextForm, AppendLinesAddsEachLineWhole) {
    struct Case {
        std::u16string start;
        std::u16string added;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {u"", u"A\r\nB\r\n", u"A\r\nB\r\n"},
        {u"A\r\n", u"", u"A\r\n"},
        {u"A\r\n", u"\u20acB\r\n\r\n", u"A\r\n\u20acB\r\n\r\n"},
        // Texts without a final line end take the lines one by one, as Add would.
        {u"A", u"B\r\nC", u"A\r\nB\r\nC"},
        {u"A\r\n", u"B", u"A\r\nB\r\n"},
    };
    for (const Case& c : cases) {
        LineList list, other;
        list.SetText(c.start);
        other.SetText(c.added);
        list.AppendLines(other);
        EXPECT_EQ(list.Text(), c.text);
        LineList byAdd;
        byAdd.SetText(c.start);
        for (const std::u16string& line : Lines(other)) byAdd.Add(line);
        EXPECT_EQ(Lines(list), Lines(byAdd));
    }
}

TEST(LineListTextForm, LargeTextsKeepEveryLine) {
    // Large enough to move the text into memory of its own as it grows.
    LineList list;
    const std::u16string line = u"\tld\ta,(hl)\t\t\t; a comment of some length";
    for (int i = 0; i < 400000; ++i) list.Add(line + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    ASSERT_EQ(list.Count(), 400000);
    EXPECT_EQ(list.Strings(0), line + u"a");
    for (int i : {1, 123457, 399999})
        EXPECT_EQ(list.Strings(i), line + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
}

TEST(LineListTextForm, EveryChangeMovesTheRevision) {
    LineList list;
    auto last = list.Revision();
    auto changed = [&] {
        const bool moved = list.Revision() != last;
        last = list.Revision();
        return moved;
    };
    list.Add(u"A");
    EXPECT_TRUE(changed());
    list.SetText(u"B");
    EXPECT_TRUE(changed());
    list.LoadFromBytes("C\r\n");
    EXPECT_TRUE(changed());
    list.Clear();
    EXPECT_TRUE(changed());
    LineList other;
    EXPECT_NE(other.Revision(), list.Revision());
}

TEST(LineListItemForm, ItemsAreWholeAndComparedWithoutLetterCase) {
    LineList items(LineList::Form::Items);
    items.Add(u"/HOME/USER/MONITOR.ASM");
    items.Add(u"");
    items.Add(u"/home/user/util.asm");
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.IndexOf(u"/home/user/monitor.asm"), 0);
    EXPECT_EQ(items.IndexOf(u""), 1);
    EXPECT_EQ(items.IndexOf(u"/home/user/missing.asm"), -1);
    EXPECT_EQ(items.Strings(-1), u"");
    EXPECT_EQ(items.Strings(3), u"");

    items.Delete(-1);
    items.Delete(3);
    EXPECT_EQ(items.Count(), 3);
    items.Delete(0);
    EXPECT_EQ(items.Strings(0), u"");
    EXPECT_EQ(items.Strings(1), u"/home/user/util.asm");

    std::u16string longItem(5000, u'y');
    items.Add(longItem);
    EXPECT_EQ(items.Strings(2), longItem);
}

}  // namespace
}  // namespace mnemora
