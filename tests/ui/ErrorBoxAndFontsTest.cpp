// The error box's text rule, and which installed face stands for each font the
// windows name.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "ui/ErrorBox.h"

namespace mnemora {
namespace {

TEST(ErrorBox, AddsAFullStopUnlessTheMessageEndsInOne) {
    struct Case {
        std::u16string message;
        QString shown;
    };
    const Case cases[] = {
        {u"Stream write error", QStringLiteral("Stream write error.")},
        {u"Cannot open file \"/x\". No such file or directory",
         QStringLiteral("Cannot open file \"/x\". No such file or directory.")},
        {u"Done.", QStringLiteral("Done.")},
        {u"Why?", QStringLiteral("Why?.")},       // '?' has code 63
        {u"path \"", QStringLiteral("path \"")},  // '"' has code 34
        {u"a, b,", QStringLiteral("a, b,")},      // ',' has code 44
        {u"list-", QStringLiteral("list-")},      // '-' has code 45
        {u"", QStringLiteral(".")},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown);
}

TEST(ErrorBox, IsTitledWithTheProgramAndShowsAnErrorIcon) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    ShowErrorBox(nullptr, u"Stream write error");
    EXPECT_EQ(title, QStringLiteral("Z80 Mnemora"));
    EXPECT_EQ(text, QStringLiteral("Stream write error."));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// Tahoma, Arial, Arial Narrow, Courier New and Calibri are not Linux fonts; Debian's
// metric-compatible faces stand in for them.
TEST(Fonts, EachFamilyResolvesToAMetricCompatibleFace) {
    struct Case {
        const char* family;
        const char* face;  // null: whatever fontconfig falls back to
    };
    const Case cases[] = {
        {"Tahoma", "Tahoma"},  // Wine's, registered by the program
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Courier New", "Liberation Mono"},
        {"Calibri", "Carlito"},
        {"Arial Unicode MS", nullptr},
    };
    for (const Case& c : cases) {
        const QFontInfo info{QFont(QString::fromLatin1(c.family), 10)};
        std::printf("font %-18s -> %s\n", c.family, info.family().toStdString().c_str());
        if (c.face != nullptr) {
            EXPECT_EQ(info.family(), QString::fromLatin1(c.face)) << c.family;
        }
    }
}

}  // namespace
}  // namespace mnemora
