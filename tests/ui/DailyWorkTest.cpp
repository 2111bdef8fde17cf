// The windows in daily use: the keyboard, the font dialog, the file dialogs and the
// error list, through Qt's own widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/ProgramWindowsFixture.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraErrorList.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;
using test::Q;

// Runs `step` on each modal widget that appears until `run` returns; a question that
// `step` leaves open is closed after ten seconds, so that a fault fails, not hangs.
template <class Run>
void WhileModal(const std::function<void(QWidget*)>& step, Run run) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) step(modal);
    });
    timer.start(20);
    QTimer giveUp;
    giveUp.setInterval(10000);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog stayed open: " << dialog->windowTitle().toStdString();
            dialog->reject();
        }
    });
    giveUp.start();
    run();
}

class DailyWork : public test::ProgramWindows {};

TEST_F(DailyWork, TabVisitsEveryControlAndNeverTypesIntoAListing) {
    main.show();
    QApplication::setActiveWindow(&main);
    ui.edt_SourceOTL->setFocus();
    const QString source = ui.mm_SourceOTL->toPlainText(), destination = ui.mm_DestinationOTL->toPlainText();
    std::set<QString> visited;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QWidget* focus = QApplication::focusWidget()) visited.insert(focus->objectName());
    }
    EXPECT_EQ(ui.mm_SourceOTL->toPlainText(), source);
    EXPECT_EQ(ui.mm_DestinationOTL->toPlainText(), destination);
    for (const char* name : {"mm_DestinationOTL", "mm_SourceOTL", "cb_UpCase", "cb_ExtendedSyntax", "cbx_Target",
                             "rb_FixedComment", "edt_PadSpace", "bb_Start", "cb_ShowFiles", "cb_Verify",
                             "bb_CloseButton", "cbx_SourceFile"})
        EXPECT_EQ(visited.count(QString::fromLatin1(name)), 1u) << name;

    // Ctrl+Tab still puts a TAB in, as in any text field.
    ui.mm_DestinationOTL->setFocus();
    ui.mm_DestinationOTL->moveCursor(QTextCursor::Start);
    QTest::keyClick(ui.mm_DestinationOTL, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(ui.mm_DestinationOTL->toPlainText(), QLatin1Char('\t') + destination);
    EXPECT_EQ(main.DestinationListing.Strings(0), u"\tadc\ta,$");
}

TEST_F(DailyWork, TheFontDialogStartsAtTheTextsFontAndOfferNoEffects) {
    QPlainTextEdit* text = output.ui()->mm_Dest;
    const QString face = QFontInfo(text->font()).family();
    bool effectsShown = true;
    WhileModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            if (dialog == nullptr) return;
            effectsShown = false;
            for (QGroupBox* box : dialog->findChildren<QGroupBox*>())
                if (box->findChild<QCheckBox*>() != nullptr && box->isVisibleTo(dialog)) effectsShown = true;
            dialog->accept();
        },
        [&] { output.ChangeFont1Click(); });
    EXPECT_FALSE(effectsShown);
    EXPECT_EQ(QFontInfo(text->font()).family(), face);
    EXPECT_EQ(QFontInfo(output.ui()->mm_Source->font()).family(), face);
    EXPECT_EQ(text->font().pointSize(), 10);
}

// Types `name` into each file dialog and presses Enter; answers Yes to a question.
struct TypeName {
    QString name;
    std::vector<QFileDialog*> dialogs;
    void operator()(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Yes)->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || dialog->property("typedInto").toBool()) return;
        dialog->setProperty("typedInto", true);
        dialogs.push_back(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        field->setText(name);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(DailyWork, DefaultExtensionsAreLowerCaseAndMatchAnyLetterCase) {
    test::WriteBytes(dir / "hello.asm", "\tNOP\r\n");
    test::WriteBytes(dir / "prog.ASM", "\tRET\r\n");
    for (const auto& [typed, opened] : {std::pair{"hello", "hello.asm"}, std::pair{"prog", "prog.ASM"}}) {
        TypeName typing{QString::fromLatin1(typed), {}};
        main.dlg_LoadSourceFile->setDirectory(Q(dir.path()));
        std::optional<QString> chosen;
        WhileModal(std::ref(typing), [&] { chosen = CurrentDialogs().ChooseFile(*main.dlg_LoadSourceFile); });
        ASSERT_TRUE(chosen) << typed;
        EXPECT_EQ(*chosen, Q(dir / opened));
    }
    // A new listing gets ".otl".
    TypeName typing{QStringLiteral("src"), {}};
    main.dlg_SaveOTL->setDirectory(Q(dir.path()));
    std::optional<QString> chosen;
    WhileModal(std::ref(typing), [&] { chosen = CurrentDialogs().ChooseFile(*main.dlg_SaveOTL); });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, Q(dir / "src.otl"));
}

TEST_F(DailyWork, EachFileQuestionGetsAFreshDialogThatLeavesNothingBehind) {
    test::WriteBytes(dir / "one.asm", "\tNOP\r\n");
    TypeName typing{QStringLiteral("one"), {}};
    main.dlg_LoadSourceFile->setDirectory(Q(dir.path()));
    for (int i = 0; i < 2; ++i)
        WhileModal(std::ref(typing), [&] { CurrentDialogs().ChooseFile(*main.dlg_LoadSourceFile); });
    // Each was a dialog never shown before (the property marks a dialog typed into).
    ASSERT_EQ(typing.dialogs.size(), 2u);
    EXPECT_FALSE(main.dlg_LoadSourceFile->isVisible());
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && widget->windowType() == Qt::Popup) << widget->metaObject()->className();
    // The folder chosen is where the next question starts.
    EXPECT_EQ(main.dlg_LoadSourceFile->directory().absolutePath(), Q(dir.path()));
}

TEST_F(DailyWork, TheErrorListCannotStayMinimised) {
    EXPECT_FALSE(errors.windowFlags() & Qt::WindowMinimizeButtonHint);
    main.show();
    errors.show();
    errors.setWindowState(Qt::WindowMinimized);
    QTest::qWait(50);
    EXPECT_FALSE(errors.isMinimized());
    EXPECT_FALSE(main.isMinimized());
    errors.hide();
}

}  // namespace
}  // namespace mnemora
