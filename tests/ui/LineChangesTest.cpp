// The tokens a translation changed, as the output window marks them.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "ui/LineChanges.h"

namespace mnemora {
namespace {

QStringList Texts(const QString& line, const std::vector<TokenSpan>& spans) {
    QStringList texts;
    for (const TokenSpan& span : spans) texts << line.mid(span.from, span.length);
    return texts;
}

// Mnemonics and operand forms count, a comment laid out anew and the letter case of
// names do not; a ";" in quotes starts no comment, and a string's case is its bytes.
TEST(LineChanges, MarkWhatTheTranslationChangedAndNotHowItLaidTheLineOut) {
    struct Case {
        QString source, translation;
        QStringList changedSource, changedTranslation;
    } cases[] = {
        {"\tMOV\tA,M\t; load", "\tld\ta,(hl)\t\t\t; load", {"MOV", "M"}, {"ld", "(", "hl", ")"}},
        {"LOOP:\tJNZ\tLOOP", "LOOP:\tjp\tnz,LOOP", {"JNZ"}, {"jp", "nz", ","}},
        {"\tNOP\t\t; the same", "\tnop\t\t\t\t\t;   the same", {}, {}},
        {"\tDB\t'a;b'\t; c", "\tdb 'a;b' ; c", {}, {}},
        {"\tMVI\tA,'x'", "\tld\ta,'X'", {"MVI", "'x'"}, {"ld", "'X'"}},
        {"; a comment line", "; a comment line", {}, {}},
        {"", "", {}, {}},
        {"\tFOO\t3", "\tFOO\t3", {}, {}},
        {"\tMOV\tA,M ! DCX", "\tdec\tbc\n", {"MOV", "A", ",", "M", "!", "DCX"}, {"dec", "bc"}},
    };
    for (const Case& c : cases) {
        const TokenChanges changes = ChangedTokens(c.source, c.translation);
        EXPECT_EQ(Texts(c.source, changes.source), c.changedSource) << c.source.toStdString();
        EXPECT_EQ(Texts(c.translation, changes.translation), c.changedTranslation) << c.translation.toStdString();
        EXPECT_EQ(ChangesTokens(c.source, c.translation), !c.changedTranslation.isEmpty() || !c.changedSource.isEmpty())
            << c.source.toStdString();
    }
}

// A line far longer than any assembler line is compared at its ends only, and fast.
TEST(LineChanges, AVeryLongLineIsTakenAsChangedBetweenItsEqualEnds) {
    const QString source = QStringLiteral("\tDB\t") + QStringLiteral("1,").repeated(2000) + QStringLiteral("0");
    const QString translation = QStringLiteral("\tdb\t") + QStringLiteral("2,").repeated(2000) + QStringLiteral("0");
    const TokenChanges changes = ChangedTokens(source, translation);
    EXPECT_EQ(changes.translation.size(), 3999u);  // the 2000 numbers and the commas between them
    EXPECT_EQ(changes.source.size(), 3999u);
}

}  // namespace
}  // namespace mnemora
