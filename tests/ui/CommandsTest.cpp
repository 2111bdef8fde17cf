// The commands of the windows, run as a user runs them: real files in a temporary
// folder, answers to the dialogs given through the dialog seam (and once through Qt's
// real dialogs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>

#include "storage/FileError.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/LineListBinding.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"
#include "ui/ProgramWindowsFixture.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraErrorList.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

namespace fs = std::filesystem;

// Answers the program's questions from a script and remembers what was asked.
class ScriptedDialogs : public Dialogs {
public:
    std::optional<QString> ChooseFile(QFileDialog& dialog) override {
        titles.push_back(dialog.windowTitle());
        folders.push_back(dialog.directory().absolutePath());
        EXPECT_FALSE(files.empty()) << "unexpected dialog " << dialog.windowTitle().toStdString();
        if (files.empty()) return std::nullopt;
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
    QMessageBox::StandardButton Ask(QWidget*, const QString& text) override {
        questions.push_back(text);
        EXPECT_FALSE(answers.empty()) << "unexpected question " << text.toStdString();
        if (answers.empty()) return QMessageBox::Cancel;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<QString>> files;
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<QString> titles, folders, questions;
};

using test::Q;

class Commands : public test::ProgramWindows {
protected:
    Commands() { UseDialogs(&dialogs); }
    ~Commands() override { UseDialogs(nullptr); }

    std::string Source(const std::string& name, const std::string& bytes) {
        test::WriteBytes(dir / name, bytes);
        return (dir / name).string();
    }
    void Open(const std::string& path) {
        dialogs.files.push_back(QString::fromStdString(path));
        main.bb_LoadSourceFileClick();
    }

    ScriptedDialogs dialogs;
};

const std::string kProgram = "START:\tMVI\tA,1\t; one\r\n\tRET\r\nCOUNT EQU 10\r\n\tFOO\r\n";

TEST_F(Commands, OpeningASourceFileResetsTheTranslationState) {
    const std::string path = Source("bios.asm", std::string(10, '\n'));
    main.UnsavedDataFlag = false;
    Open(path);
    EXPECT_EQ(dialogs.titles.back(), QStringLiteral("Load New Source File..."));
    EXPECT_EQ(ui.lbl_Action->text(), QStringLiteral("Successfully opened file bios.asm (10 lines)."));
    EXPECT_EQ(ui.lbl_Action->palette().color(QPalette::WindowText), QColor(0, 128, 128));
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("No translation started."));
    EXPECT_EQ(output.ui()->lbl_SourceFile->text(), QString::fromStdString(path));
    EXPECT_EQ(main.SourceDir, Q(dir.path()) + QLatin1Char('/'));
    EXPECT_EQ(main.LoadSourceFileName, QString::fromStdString(path));
    EXPECT_EQ(ui.cbx_SourceFile->currentText(), QString::fromStdString(path));
    EXPECT_EQ(main.SourceHistory.Count(), 3);
    EXPECT_FALSE(output.ui()->bb_SaveOutput->isEnabled());

    // The same path in another letter case adds nothing and leaves the box as it was.
    Open(Source("BIOS.ASM", "\tNOP\r\n"));
    EXPECT_EQ(main.SourceHistory.Count(), 3);
    EXPECT_EQ(ui.cbx_SourceFile->currentText(), QString::fromStdString(path));

    // A file that cannot be read changes nothing.
    dialogs.files.push_back(Q(dir / "gone.asm"));
    EXPECT_THROW(main.bb_LoadSourceFileClick(), FileError);
    EXPECT_EQ(output.SourceText.Count(), 1);  // still BIOS.ASM
}

TEST_F(Commands, TheHistoryFileKeepsTheOpenedFilesInOrder) {
    Open(Source("one.asm", "\tNOP\r\n"));
    Open(Source("two.asm", "\tRET\r\n"));
    main.close();
    EXPECT_EQ(test::ReadBytes(dir / "Mnemora Source History.HistFile"),
              (dir / "one.asm").string() + "\r\n" + (dir / "two.asm").string() + "\r\n");
    Tfrm_Main next(nullptr, Q(dir.path()));
    ASSERT_EQ(next.ui()->cbx_SourceFile->count(), 2);
    EXPECT_EQ(next.ui()->cbx_SourceFile->itemText(1), Q(dir / "two.asm"));
}

TEST_F(Commands, TranslateShowsProgressLocksTheCommandsAndReportsErrors) {
    Open(Source("prog.asm", kProgram));
    std::vector<std::function<void()>> checks;
    bool sawLocked = false;
    QTimer::singleShot(0, [&] {
        // During the run: the commands that could disturb it are locked.
        sawLocked = main.Running() && !ui.bb_Start->isEnabled() && !ui.bb_LoadSourceFile->isEnabled() &&
                    !ui.bb_SaveDestinationOTL->isEnabled() && !output.ui()->bb_SaveOutput->isEnabled() &&
                    !ui.bb_ShowErrors->isEnabled() && ui.bb_ShowText->isEnabled() && ui.cb_UpCase->isEnabled();
        main.bb_StartClick();          // a second run does not start
        main.cbx_SourceFileCloseUp();  // nor is a file opened
    });
    main.bb_StartClick();
    EXPECT_TRUE(sawLocked);
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("2 Translation Errors!"));
    EXPECT_EQ(ui.lbl_Status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(ui.lbl_Action->text(), QStringLiteral("Translating line 3..."));
    EXPECT_EQ(ui.lbl_Action->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(ui.bb_ShowErrors->isEnabled());
    EXPECT_TRUE(ui.bb_Start->isEnabled());
    EXPECT_TRUE(output.ui()->bb_SaveOutput->isEnabled());
    EXPECT_TRUE(main.UnsavedDataFlag);
    EXPECT_TRUE(output.isVisible());  // "Always Show Files after translation"
    EXPECT_EQ(output.ui()->mm_Dest->toPlainText(),
              QStringLiteral("START:\tld\ta,1\t\t\t; one\n\tret\nCOUNT\tEQU 10\n\tFOO\n"));
    EXPECT_EQ(errors.ErrorList.Count(), 2);

    // A run without errors: the status stays as the run left it; Show Errors is off.
    output.hide();
    ui.cb_ShowFiles->setChecked(false);
    output.SourceText.SetText(u"\tNOP\r\n");
    main.bb_StartClick();
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("No translation errors!"));
    EXPECT_EQ(ui.lbl_Status->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_FALSE(ui.bb_ShowErrors->isEnabled());
    EXPECT_FALSE(output.isVisible());
    EXPECT_EQ(errors.ErrorList.Count(), 0);

    // An empty source: nothing to save, the action line keeps "Translating...".
    output.SourceText.Clear();
    main.bb_StartClick();
    EXPECT_EQ(ui.lbl_Action->text(), QStringLiteral("Translating..."));
    EXPECT_FALSE(main.UnsavedDataFlag);
    EXPECT_TRUE(output.ui()->bb_SaveOutput->isEnabled());
}

TEST_F(Commands, ExtendedSyntaxIsRememberedAndListsItsNotesAfterTheErrors) {
    Open(Source("dri.asm", "INC\tEQU\t5\r\nSTART\tIN\tINC ! RET\r\n\tFOO\r\n"));
    ui.cb_ShowFiles->setChecked(false);
    if (!ui.cb_ExtendedSyntax->isChecked()) ui.cb_ExtendedSyntax->click();
    EXPECT_TRUE(main.Options.ExtendedSyntax);
    main.bb_StartClick();
    EXPECT_EQ(output.ui()->mm_Dest->toPlainText(), QStringLiteral("INC1\tEQU\t5\nSTART\tin\ta,(INC1)\n\tret\n\tFOO\n"));
    // Notes follow the error entries and are not counted as errors.
    EXPECT_EQ(errors.ErrorList.Text(),
              u"***ERROR*** Invalid Opcode at line   2 : \"\tFOO\"\r\n"
              u"---NOTE--- at line   0 : 'INC' is reserved in Z80 assemblers; renamed to "
              u"'INC1' throughout\r\n"
              u"---NOTE--- at line   1 : statements separated by '!' are written on lines "
              u"of their own; from here on, line numbers of the translation run ahead of "
              u"the source's\r\n");
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("1 Translation Errors!"));

    // The next start finds the option as it was left.
    {
        Tfrm_Main next(nullptr, Q(dir.path()));
        EXPECT_TRUE(next.ui()->cb_ExtendedSyntax->isChecked());
        EXPECT_TRUE(next.Options.ExtendedSyntax);
        next.ui()->cb_ExtendedSyntax->click();
    }
    Tfrm_Main third(nullptr, Q(dir.path()));
    EXPECT_FALSE(third.Options.ExtendedSyntax);
}

TEST_F(Commands, TargetAndVerifyAreRememberedAndFailuresFollowTheErrors) {
    Open(Source("prog.asm", "\tSBB\tB\r\n\tMVI\tA,5\r\n\tFOO\r\n\tCPI\t7\r\n"));
    ui.cb_ShowFiles->setChecked(false);
    ui.cbx_Target->setCurrentIndex(1);
    EXPECT_EQ(main.Options.Target, TargetAssembler::Zilog);
    // The built-in destination listing follows the target.
    EXPECT_EQ(main.DestinationListing.Strings(105), u"sbc\ta,$");
    // Two rows broken, as a user's edit may break them: MVI A into B, CPI into SUB.
    std::u16string rows = main.DestinationListing.Text();
    const auto replaceRow = [&rows](int row, std::u16string_view text) {
        std::size_t start = 0;
        for (int k = 0; k < row; ++k) start = rows.find(u"\r\n", start) + 2;
        rows.replace(start, rows.find(u"\r\n", start) - start, text);
    };
    replaceRow(63, u"ld\tb,$");
    replaceRow(16, u"sub\t$");
    main.DestinationListing.SetText(rows);
    ui.cb_Verify->click();
    EXPECT_TRUE(main.Options.Verify);
    main.bb_StartClick();
    EXPECT_EQ(output.ui()->mm_Dest->toPlainText(), QStringLiteral("\tsbc\ta,B\n\tld\tb,5\n\tFOO\n\tsub\t7\n"));
    EXPECT_EQ(errors.ErrorList.Text(),
              u"***ERROR*** Invalid Opcode at line   2 : \"\tFOO\"\r\n"
              u"+++DIFFERS+++ at line   1 : translation differs: 8080 3E n=5 vs Z80 06 n=5\r\n"
              u"+++DIFFERS+++ at line   3 : translation differs: 8080 FE n=7 vs Z80 D6 n=7\r\n");
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("1 Translation Errors!  2 Verification Failures!"));
    EXPECT_TRUE(ui.bb_ShowErrors->isEnabled());

    // A destination listing of the user's own stays when the target changes.
    main.DestinationListing.SetText(u"adc\ta,$");
    ui.cbx_Target->setCurrentIndex(0);
    EXPECT_EQ(main.DestinationListing.Text(), u"adc\ta,$");
    ui.cbx_Target->setCurrentIndex(1);
    {
        Tfrm_Main next(nullptr, Q(dir.path()));
        EXPECT_EQ(next.Options.Target, TargetAssembler::Zilog);
        EXPECT_TRUE(next.Options.Verify);
        EXPECT_EQ(next.DestinationListing.Strings(106), u"sbc\ta,$");
    }
    ui.cbx_Target->setCurrentIndex(0);
    EXPECT_EQ(main.DestinationListing.Text(), u"adc\ta,$");
}

TEST_F(Commands, ClosingDuringARunKeepsTheHistoryAndLetsTheRunFinish) {
    Open(Source("prog.asm", kProgram));
    bool historyWritten = false;
    QTimer::singleShot(0, [&] {
        main.close();
        historyWritten = fs::exists(dir / "Mnemora Source History.HistFile");
    });
    main.bb_StartClick();
    EXPECT_TRUE(historyWritten);
    EXPECT_EQ(output.OutputText.Count(), 4);
    EXPECT_FALSE(main.Running());
}

// A long run answers clicks while it runs: an option changed takes effect from the
// next line on, and Show Files shows the translation as it fills. At the end both texts
// hold every line, however many batches they took them in.
TEST_F(Commands, ALongRunAnswersClicksAndItsTextsHoldEveryLine) {
    constexpr int kLines = 100000;  // verified, long enough for the window to answer many times
    std::string source;
    for (int line = 0; line < kLines; ++line) source += line % 10 == 0 ? "\tFOO\r\n" : "\tMOV\tA,B\r\n";
    Open(Source("long.asm", source));
    ui.cb_ShowFiles->setChecked(false);
    ui.cb_Verify->setChecked(true);
    main.show();
    int clickedAt = -1;
    bool shownWhileRunning = false;
    QTimer everyTurn;  // fires whenever the event loop turns
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
        if (clickedAt >= 0 || !main.Running() || output.OutputText.Count() == 0) return;
        clickedAt = output.OutputText.Count();
        QTest::mouseClick(ui.cb_UpCase, Qt::LeftButton);
        QTest::mouseClick(ui.bb_ShowText, Qt::LeftButton);
        shownWhileRunning = output.isVisible();
    });
    everyTurn.start(0);
    main.bb_StartClick();
    everyTurn.stop();

    ASSERT_GT(clickedAt, 0);
    ASSERT_LT(clickedAt, kLines);
    EXPECT_TRUE(ui.cb_UpCase->isChecked());
    EXPECT_TRUE(shownWhileRunning);
    ASSERT_EQ(output.OutputText.Count(), kLines);
    int wrong = 0, firstWrong = -1;
    for (int line = 0; line < kLines; ++line) {
        const std::u16string expected = line % 10 == 0 ? u"\tFOO" : line < clickedAt ? u"\tld\ta,B" : u"\tLD\tA,B";
        if (output.OutputText.Strings(line) == expected) continue;
        if (wrong++ == 0) firstWrong = line;
    }
    EXPECT_EQ(wrong, 0) << "first at line " << firstWrong << " of a run clicked at line " << clickedAt;
    EXPECT_EQ(ui.lbl_Status->text().left(26), QStringLiteral("10000 Translation Errors! "));
    EXPECT_EQ(output.ui()->mm_Dest->toPlainText(), ToViewText(output.OutputText.Text()));
    EXPECT_EQ(errors.ErrorList.Count(), 10000);
    EXPECT_EQ(errors.ui()->mm_ErrorList->toPlainText(), ToViewText(errors.ErrorList.Text()));
}

TEST_F(Commands, ShowErrorsShowsTheErrorListUntilItIsClosed) {
    Open(Source("prog.asm", kProgram));
    main.bb_StartClick();
    QString shown;
    QTimer::singleShot(20, [&] {
        auto* dialog = qobject_cast<Tdlg_ErrorList*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("mm_ErrorList"))->toPlainText();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ui.bb_ShowErrors->click();
    EXPECT_EQ(shown, QStringLiteral("***ERROR*** Invalid Opcode at line   2 : \"COUNT EQU 10\"\n"
                                    "***ERROR*** Invalid Opcode at line   3 : \"\tFOO\"\n"));
    EXPECT_EQ(errors.ErrorList.Count(), 2);
}

// A run without extended syntax whose lines with errors extended syntax would read says
// so below the status line (which keeps its own text) and above the error list, and
// either place switches it on and translates again.
TEST_F(Commands, InvalidOpcodesThatExtendedSyntaxReadsPointToIt) {
    Open(Source("prog.asm", kProgram));  // COUNT EQU 10 wants extended syntax; FOO is no opcode at all
    main.bb_StartClick();
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("2 Translation Errors!"));
    EXPECT_TRUE(ui.lbl_ExtendedSyntaxHint->isVisibleTo(&main));
    EXPECT_TRUE(ui.lbl_ExtendedSyntaxHint->text().startsWith(
        QStringLiteral("Extended syntax reads 1 of the 2 lines with errors: ")));
    Ui::Tdlg_ErrorList& list = *errors.ui();
    EXPECT_TRUE(list.pn_ExtendedSyntaxHint->isVisibleTo(&errors));
    EXPECT_FALSE(list.pn_ExtendedSyntaxHint->geometry().intersects(list.mm_ErrorList->geometry()));

    emit ui.lbl_ExtendedSyntaxHint->linkActivated(QStringLiteral("#extended"));
    EXPECT_TRUE(ui.cb_ExtendedSyntax->isChecked());
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("1 Translation Errors!"));
    EXPECT_FALSE(ui.lbl_ExtendedSyntaxHint->isVisibleTo(&main));
    EXPECT_FALSE(list.pn_ExtendedSyntaxHint->isVisibleTo(&errors));
    EXPECT_EQ(list.mm_ErrorList->geometry(), QRect(1, 1, 879, 498));

    // The same from the error list's button.
    ui.cb_ExtendedSyntax->setChecked(false);
    main.bb_StartClick();
    QTimer::singleShot(20, [&] { list.bb_TranslateExtended->click(); });
    ui.bb_ShowErrors->click();
    EXPECT_TRUE(ui.cb_ExtendedSyntax->isChecked());
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("1 Translation Errors!"));

    // Lines that extended syntax cannot read either point nowhere.
    ui.cb_ExtendedSyntax->setChecked(false);
    main.UnsavedDataFlag = false;
    Open(Source("other.asm", "\tFOO\r\n"));
    main.bb_StartClick();
    EXPECT_FALSE(ui.lbl_ExtendedSyntaxHint->isVisibleTo(&main));
}

TEST_F(Commands, AnUnsavedTranslationIsProtected) {
    const std::string first = Source("first.asm", kProgram);
    const std::string second = Source("second.asm", "\tNOP\r\n");
    Open(first);
    main.bb_StartClick();
    ASSERT_TRUE(main.UnsavedDataFlag);

    // Cancel: nothing changes.
    dialogs.answers.push_back(QMessageBox::Cancel);
    main.bb_LoadSourceFileClick();
    EXPECT_EQ(dialogs.questions.back(), QStringLiteral("OK to save Unsaved translation?"));
    EXPECT_EQ(output.SourceText.Count(), 4);

    // Yes, then cancelling the save dialog: the new file is opened all the same.
    dialogs.answers.push_back(QMessageBox::Yes);
    dialogs.files.push_back(std::nullopt);  // the translation's save dialog
    dialogs.files.push_back(QString::fromStdString(second));
    main.bb_LoadSourceFileClick();
    EXPECT_EQ(dialogs.titles.at(dialogs.titles.size() - 2), QStringLiteral("Save Translation..."));
    EXPECT_EQ(output.SourceText.Count(), 1);
    EXPECT_FALSE(main.UnsavedDataFlag);

    // Choosing from the list the path last confirmed in the open dialog re-opens it
    // without a question, in any letter case; another path asks.
    main.bb_StartClick();
    ui.cbx_SourceFile->setCurrentIndex(main.SourceHistory.IndexOf(QString::fromStdString(second).toStdU16String()));
    const std::size_t asked = dialogs.questions.size();
    main.cbx_SourceFileCloseUp();
    EXPECT_EQ(dialogs.questions.size(), asked);
    main.bb_StartClick();
    ui.cbx_SourceFile->setCurrentIndex(main.SourceHistory.IndexOf(QString::fromStdString(first).toStdU16String()));
    dialogs.answers.push_back(QMessageBox::No);
    main.cbx_SourceFileCloseUp();
    EXPECT_EQ(dialogs.questions.size(), asked + 1);
    EXPECT_EQ(output.SourceText.Count(), 4);

    // The prompt and the sample entries do nothing at all.
    main.bb_StartClick();
    ui.cbx_SourceFile->setCurrentIndex(0);
    main.cbx_SourceFileCloseUp();
    EXPECT_TRUE(main.UnsavedDataFlag);
    EXPECT_EQ(output.SourceText.Count(), 4);
}

// Edits typed into the source are not lost without a question: opening a file (the same
// one too) or closing asks; Cancel, or cancelling the save dialog, keeps them; Yes saves
// them under a name; No drops them.
TEST_F(Commands, EditsToTheSourceAreNotLostWithoutAQuestion) {
    const std::string first = Source("first.asm", "\tNOP\r\n");
    const std::string second = Source("second.asm", "\tRET\r\n");
    Open(first);
    QPlainTextEdit* source = output.ui()->mm_Source;
    const auto type = [&] {
        source->moveCursor(QTextCursor::End);
        source->insertPlainText(QStringLiteral("\tHLT"));
    };
    type();
    const std::u16string edited = output.SourceText.Text();

    dialogs.answers.push_back(QMessageBox::Cancel);
    main.bb_LoadSourceFileClick();
    EXPECT_EQ(dialogs.questions.back(), QStringLiteral("OK to save edited source?"));
    dialogs.answers.push_back(QMessageBox::Yes);
    dialogs.files.push_back(std::nullopt);  // the save dialog, cancelled
    main.bb_LoadSourceFileClick();
    EXPECT_EQ(output.SourceText.Text(), edited);

    dialogs.answers.push_back(QMessageBox::Yes);
    dialogs.files.push_back(Q(dir / "edited.asm"));
    dialogs.files.push_back(QString::fromStdString(second));
    main.bb_LoadSourceFileClick();
    EXPECT_EQ(test::ReadBytes(dir / "edited.asm"), "\tNOP\r\n\tHLT");
    EXPECT_EQ(output.SourceText.Text(), u"\tRET\r\n");

    // Re-opening the same file from the list asks too; No drops the edit.
    type();
    ui.cbx_SourceFile->setCurrentIndex(main.SourceHistory.IndexOf(QString::fromStdString(second).toStdU16String()));
    dialogs.answers.push_back(QMessageBox::No);
    main.cbx_SourceFileCloseUp();
    EXPECT_EQ(output.SourceText.Text(), u"\tRET\r\n");
    EXPECT_FALSE(output.SourceEdited());

    // Closing asks; Cancel keeps the program open.
    main.show();
    type();
    dialogs.answers.push_back(QMessageBox::Cancel);
    main.close();
    EXPECT_TRUE(main.isVisible());
    dialogs.answers.push_back(QMessageBox::No);
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(dialogs.questions.size(), 6u);
}

// A translation made with other options or listings than those set now says so.
TEST_F(Commands, ChangedOptionsSayTheTranslationIsOld) {
    Open(Source("prog.asm", kProgram));
    ui.cb_ShowFiles->setChecked(false);
    main.bb_StartClick();
    const QString afterRun = ui.lbl_Status->text();
    const QString old = QStringLiteral("The options changed since this translation; F5 translates with them.");
    ui.cb_UpCase->click();
    EXPECT_EQ(ui.lbl_Status->text(), old);
    main.bb_StartClick();
    EXPECT_EQ(ui.lbl_Status->text(), afterRun);
    ui.ud_PadSpace->setValue(ui.ud_PadSpace->value() + 1);
    EXPECT_EQ(ui.lbl_Status->text(), old);
    main.bb_StartClick();
    ui.mm_DestinationOTL->moveCursor(QTextCursor::End);
    ui.mm_DestinationOTL->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(ui.lbl_Status->text(), old);
}

TEST_F(Commands, SavingTheSourceKeepsTheTranslation) {
    Open(Source("prog.asm", kProgram));
    main.bb_StartClick();
    output.SourceText.Add(u"\t; added in the window");
    dialogs.files.push_back(Q(dir / "copy.asm"));
    main.bb_SaveSourceFileClick();
    EXPECT_EQ(dialogs.titles.back(), QStringLiteral("Save Current Source File..."));
    EXPECT_EQ(test::ReadBytes(dir / "copy.asm"), kProgram + "\t; added in the window\r\n");
    EXPECT_EQ(ui.lbl_Action->text(), QStringLiteral("Source File Saved."));
    EXPECT_TRUE(ui.bb_ShowErrors->isEnabled());
    EXPECT_FALSE(output.ui()->bb_SaveOutput->isEnabled());
    EXPECT_EQ(output.OutputText.Count(), 4);
    EXPECT_TRUE(main.UnsavedDataFlag);
    EXPECT_EQ(ui.cbx_SourceFile->currentText(), Q(dir / "copy.asm"));
}

TEST_F(Commands, ListingsGoToFilesAndComeBack) {
    fs::create_directories(dir / "lists");
    dialogs.files.push_back(Q(dir / "lists/src.otl"));
    main.bb_SaveSourceOTLClick();
    EXPECT_EQ(dialogs.titles.back(), QStringLiteral("Save Source Translation listing..."));
    const std::string saved = test::ReadBytes(dir / "lists/src.otl");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 119);
    EXPECT_EQ(saved.substr(0, 12), "ACI\t$\r\nADC\t$");
    EXPECT_EQ(ui.edt_SourceOTL->text(), QStringLiteral("src.otl"));
    EXPECT_EQ(main.ListingDir, Q(dir / "lists") + QLatin1Char('/'));

    // A loaded listing is used by the next run; the other listing stays.
    test::WriteBytes(dir / "lists/z80.otl", "\xEF\xBB\xBFLD\tA,$\r\n");
    dialogs.files.push_back(Q(dir / "lists/z80.otl"));
    main.bb_LoadDestinationOTLClick();
    EXPECT_EQ(dialogs.titles.back(), QStringLiteral("Load Destination Translation library..."));
    EXPECT_EQ(dialogs.folders.back(), Q(dir / "lists"));
    EXPECT_EQ(ui.edt_DestOTL->text(), QStringLiteral("z80.otl"));
    EXPECT_EQ(ui.edt_SourceOTL->text(), QStringLiteral("src.otl"));
    EXPECT_EQ(main.DestinationListing.Count(), 1);
    EXPECT_EQ(ui.mm_DestinationOTL->toPlainText(), QStringLiteral("LD\tA,$\n"));
    EXPECT_EQ(main.SourceListing.Count(), 119);

    // Cancelling changes nothing; a failed load keeps the listing and its name.
    dialogs.files.push_back(std::nullopt);
    main.bb_LoadSourceOTLClick();
    dialogs.files.push_back(Q(dir / "lists/missing.otl"));
    EXPECT_THROW(main.bb_LoadSourceOTLClick(), FileError);
    EXPECT_EQ(ui.edt_SourceOTL->text(), QStringLiteral("src.otl"));
    EXPECT_EQ(main.SourceListing.Count(), 119);
}

// The saved translation holds exactly what mnemora-cli writes for the same file and
// options, also with a listing the user edited in the window.
TEST_F(Commands, ASavedTranslationEqualsTheCommandLineTranslation) {
    const std::string source = test::RunProcess(MNEMORA_CLI, {"--dump", "sample"}).out;
    const std::string path = Source("sample.asm", source);
    struct Case {
        std::function<void()> setUp;
        std::vector<std::string> cliOptions;
    };
    const Case cases[] = {
        {[] {}, {}},
        {[this] {
             ui.cb_UpCase->click();
             ui.cb_VarsToo->click();
             ui.rb_AppendComment->click();
             ui.ud_AppendTab->setValue(0);
             ui.ud_PadSpace->setValue(0);
         },
         {"--upper-operands", "--append-tabs", "0", "--pad", "0"}},
        {[this] {
             // An edit in the destination listing: RET becomes RETURN.
             QString text = ui.mm_DestinationOTL->toPlainText();
             text.replace(QStringLiteral("\nret\n"), QStringLiteral("\nreturn\n"));
             ui.mm_DestinationOTL->setPlainText(text);
         },
         {"--upper-operands", "--append-tabs", "0", "--pad", "0", "--dest-listing", (dir / "edited.otl").string()}},
    };
    int n = 0;
    for (const Case& c : cases) {
        c.setUp();
        main.DestinationListing.SaveToFile(dir / "edited.otl");
        Open(path);
        main.bb_StartClick();
        const fs::path saved = dir / ("out" + std::to_string(++n) + ".mac");
        test::WriteBytes(saved, "");  // exists: no question about creating it
        dialogs.files.push_back(Q(saved));
        output.ui()->bb_SaveOutput->click();
        EXPECT_FALSE(main.UnsavedDataFlag);
        std::vector<std::string> args = c.cliOptions;
        args.insert(args.end(), {"-q", "-o", "-", path});
        EXPECT_EQ(test::ReadBytes(saved), test::RunProcess(MNEMORA_CLI, args).out) << "case " << n;
    }
    EXPECT_NE(test::ReadBytes(dir / "out3.mac").find("\treturn\r\n"), std::string::npos);
}

// Through Qt's own dialogs: the save dialog, then the question before creating a file.
TEST_F(Commands, TheRealFileDialogAsksBeforeCreatingAFile) {
    Open(Source("prog.asm", kProgram));
    main.bb_StartClick();
    UseDialogs(nullptr);
    const fs::path target = dir / "new.mac";
    std::vector<QString> seen;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            seen.push_back(dialog->windowTitle());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("new.mac"));
            QTest::keyClick(name, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.push_back(box->text());
            box->button(seen.size() == 2 ? QMessageBox::No : QMessageBox::Yes)->click();  // No: back to the dialog
        }
        if (seen.size() < 4) QTimer::singleShot(20, answer);
    };
    QTimer::singleShot(20, answer);
    output.bb_SaveOutputClick();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], QStringLiteral("Save Translation..."));
    EXPECT_EQ(seen[1], QStringLiteral("new.mac\nThis file does not exist.\nDo you want to create it?"));
    EXPECT_EQ(seen[2], QStringLiteral("Save Translation..."));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(main.UnsavedDataFlag);
}

// The file dialogs open wide enough for their columns, and at the size the user left
// them at the next time.
TEST_F(Commands, TheFileDialogsShowTheirColumnsAndKeepTheirSize) {
    UseDialogs(nullptr);
    std::vector<QSize> sizes;
    const auto cancel = [&] {
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            sizes.push_back(dialog->size());
            if (sizes.size() == 1) dialog->resize(980, 610);
            dialog->reject();
        });
    };
    cancel();
    main.bb_LoadSourceFileClick();
    cancel();
    output.bb_SaveOutputClick();
    ASSERT_EQ(sizes.size(), 2u);
    const QSize room = main.screen()->availableGeometry().size();
    EXPECT_EQ(sizes[0], QSize(900, 560).boundedTo(room));
    EXPECT_EQ(sizes[1], QSize(980, 610).boundedTo(room));
}

}  // namespace
}  // namespace mnemora
