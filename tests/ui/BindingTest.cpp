// A memo and its LineList stay one text: typing changes the list at once; what the
// program adds or clears shows in the memo.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include "ui/LineListBinding.h"

namespace mnemora {
namespace {

TEST(MemoBinding, TypingChangesTheListAtOnce) {
    QPlainTextEdit memo;
    LineList list;
    list.Add(u"\tMOV\tA,B");
    MemoBinding binding(&memo, list, nullptr);
    memo.show();
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("\tRET"));
    EXPECT_EQ(list.Text(), u"\tMOV\tA,B\r\n\tRET");
    EXPECT_EQ(list.Count(), 2);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(list.Text(), u"\tMOV\tA,B\r\n\tRET\r\n");
    EXPECT_EQ(list.Count(), 2);
}

TEST(MemoBinding, AddedLinesAppearInBatchesAndClearEmptiesTheMemo) {
    QPlainTextEdit memo;
    LineList list;
    MemoBinding binding(&memo, list, nullptr);
    list.Add(u"one");
    list.Add(u"two");
    EXPECT_EQ(memo.toPlainText(), QString());  // not yet: the view catches up on a timer
    QTest::qWait(MemoBinding::kCatchUpMs * 3);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("one\ntwo\n"));
    list.Add(u"three");
    binding.Flush();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("one\ntwo\nthree\n"));
    list.Clear();
    EXPECT_EQ(memo.toPlainText(), QString());
    list.SetText(u"A\r\nB");
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("A\nB"));
    list.Add(u"C");  // on a text without a final line end
    binding.Flush();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("A\nB\nC"));
}

TEST(MemoBinding, AnEditWhileLinesWaitKeepsBoth) {
    QPlainTextEdit memo;
    LineList list;
    list.SetText(u"first\r\n");
    MemoBinding binding(&memo, list, nullptr);
    memo.show();
    list.Add(u"second");
    memo.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&memo, QStringLiteral(";"));
    EXPECT_EQ(list.Text(), u";first\r\nsecond\r\n");
    EXPECT_EQ(memo.toPlainText(), QStringLiteral(";first\nsecond\n"));
}

}  // namespace
}  // namespace mnemora
