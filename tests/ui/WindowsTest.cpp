// The three windows as the program creates them, and the main window's option controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QSplitter>
#include <cstdlib>

#include "support/TempDir.h"
#include "ui/ProgramWindowsFixture.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraErrorList.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

// Builds each window in a temporary folder or without one and compares its state with fixed
// numbers: texts, sizes, colours, enabled controls and option values. The main window's tests
// share the fixture's window, its ui and its folder; the output and error list tests construct
// their own window without the fixture. Where something has to outlast a window, the test lets one
// window store it, then constructs a second on the same folder or settings and looks there. Tests
// that resize or press keys let the event loop run for a few milliseconds before they measure.
QColor TextColour(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

// Gives the path without a slash at its end; the window adds that itself, so ExeDir is expected to
// be this text plus "/".
QString Folder(const test::TempDir& dir) { return QString::fromStdString(dir.path().string()); }

class MainWindow : public test::ProgramWindows {
protected:
    // Another name for the fixture's own window, not a second one. The base class is constructed
    // first, so main exists when the reference is bound.
    Tfrm_Main& window = main;
};

TEST_F(MainWindow, StartsInItsDefinedState) {
    EXPECT_EQ(window.size(), QSize(591, 502));
    EXPECT_EQ(window.minimumSize(), QSize(591, 502));  // may grow, never shrink below its layout
    EXPECT_GT(window.maximumWidth(), 591);
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("8080-to-Z80 Translator Test Program  ver. ")));
    // The second window gets a folder of its own, so it shares no history file with the fixture's
    // window. It lives only for this one expression, which checks that the third constructor
    // argument ends up after "ver. " in the title.
    test::TempDir other;
    EXPECT_EQ(Tfrm_Main(nullptr, QString::fromStdString(other.path().string()), QStringLiteral("1.2.10 (build 7)"))
                  .windowTitle(),
              QStringLiteral("8080-to-Z80 Translator Test Program  ver. 1.2.10 (build 7)"));

    // The casts give the braced list a single element type; a range-for cannot deduce one from
    // pointers to different button classes.
    for (QWidget* button : {static_cast<QWidget*>(ui.bb_LoadSourceFile), static_cast<QWidget*>(ui.bb_SaveSourceFile),
                            static_cast<QWidget*>(ui.bb_LoadSourceOTL), static_cast<QWidget*>(ui.bb_SaveSourceOTL),
                            static_cast<QWidget*>(ui.bb_LoadDestinationOTL),
                            static_cast<QWidget*>(ui.bb_SaveDestinationOTL), static_cast<QWidget*>(ui.bb_Start)})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(ui.bb_ShowErrors->isEnabled());
    EXPECT_TRUE(ui.bb_Start->isDefault());

    EXPECT_EQ(ui.lbl_Action->text(), QStringLiteral("No translation started."));
    EXPECT_EQ(ui.lbl_Status->text(), QStringLiteral("No translation started."));
    EXPECT_EQ(TextColour(ui.lbl_Action), QColor(0, 128, 128));
    EXPECT_EQ(TextColour(ui.lbl_Status), QColor(128, 0, 0));

    EXPECT_EQ(ui.cbx_SourceFile->currentText(), QStringLiteral("Select (or open) a source file..."));
    ASSERT_EQ(ui.cbx_SourceFile->count(), 2);  // no history file: the prompt and the sample
    EXPECT_EQ(ui.cbx_SourceFile->itemText(1), QStringLiteral("<INTERNAL SAMPLE>"));
    EXPECT_EQ(ui.edt_SourceOTL->text(), QStringLiteral("<INTERNAL 8080 SAMPLE>"));
    EXPECT_EQ(ui.edt_DestOTL->text(), QStringLiteral("<INTERNAL Z80 SAMPLE>"));
    // One row for each of the 119 table entries. The sections below count from 0, so 0 to 1 takes
    // the first two rows and 118 is the last one.
    EXPECT_EQ(window.SourceListing.Count(), 119);
    EXPECT_EQ(ui.mm_SourceOTL->toPlainText().section(QLatin1Char('\n'), 0, 1), QStringLiteral("ACI\t$\nADC\t$"));
    EXPECT_EQ(ui.mm_DestinationOTL->toPlainText().section(QLatin1Char('\n'), 118, 118), QStringLiteral("ex\t(sp),hl"));

    EXPECT_FALSE(ui.cb_UpCase->isChecked());
    EXPECT_FALSE(ui.cb_VarsToo->isChecked());
    EXPECT_FALSE(ui.cb_VarsToo->isEnabled());
    EXPECT_TRUE(ui.rb_FixedComment->isChecked());
    EXPECT_TRUE(ui.edt_FixedTabPos->isEnabled());
    EXPECT_FALSE(ui.edt_AppendTab->isEnabled());
    EXPECT_EQ(ui.edt_FixedTabPos->text(), QStringLiteral("48"));
    EXPECT_EQ(ui.edt_AppendTab->text(), QStringLiteral("2"));
    EXPECT_EQ(ui.edt_PadSpace->text(), QStringLiteral("1"));
    EXPECT_TRUE(ui.cb_ShowFiles->isChecked());
    EXPECT_FALSE(window.UnsavedDataFlag);
    EXPECT_EQ(window.ExeDir, Folder(dir) + QLatin1Char('/'));
    EXPECT_EQ(window.SourceDir, window.ExeDir);
    EXPECT_EQ(window.ListingDir, window.ExeDir);

    // The option values must agree with the controls before anything is clicked: 48, 2 and 1 are
    // the numbers the three fields show above.
    const TranslationOptions& o = window.Options;
    EXPECT_FALSE(o.UpperCaseOpcodes);
    EXPECT_FALSE(o.UpperCaseOperands);
    EXPECT_TRUE(o.FixedComment);
    EXPECT_EQ(o.FixedTabPos, 48);
    EXPECT_EQ(o.AppendTabs, 2);
    EXPECT_EQ(o.PadSpaces, 1);
}

TEST_F(MainWindow, ControlsSitWhereTheLayoutPutsThem) {
    // A control and its expected rectangle, measured from the top left corner of its parent and
    // not of the window. So edt_FixedTabPos at x 321 with width 25 ends at 346, just where its
    // spinner starts.
    struct Place {
        QWidget* widget;
        QRect rect;
    };
    const Place places[] = {
        {ui.GroupBox1, {0, 0, 591, 113}},
        {ui.cbx_SourceFile, {79, 32, 465, 22}},
        {ui.bb_LoadSourceFile, {544, 32, 23, 22}},
        {ui.bb_SaveDestinationOTL, {566, 85, 23, 22}},
        {ui.GroupBox2, {8, 119, 193, 375}},
        {ui.mm_SourceOTL, {3, 28, 91, 344}},
        {ui.mm_DestinationOTL, {100, 28, 91, 344}},
        {ui.GroupBox3, {207, 119, 381, 223}},
        {ui.cb_UpCase, {14, 40, 107, 17}},
        {ui.GroupBox5, {14, 95, 364, 119}},
        {ui.edt_FixedTabPos, {321, 3, 25, 24}},
        {ui.ud_FixedTabPos, {346, 3, 16, 24}},
        {ui.edt_PadSpace, {321, 85, 25, 24}},
        {ui.GroupBox4, {207, 370, 381, 124}},
        {ui.lbl_Action, {7, 0, 372, 22}},
        {ui.lbl_Status, {7, 28, 371, 20}},
        {ui.bb_Start, {3, 90, 75, 25}},
        {ui.bb_CloseButton, {296, 90, 75, 25}},
    };
    for (const Place& place : places)
        EXPECT_EQ(place.widget->geometry(), place.rect) << place.widget->objectName().toStdString();
    // family() returns the name that was asked for, even where the system draws with a substitute,
    // so these checks do not depend on the fonts installed.
    EXPECT_EQ(ui.GroupBox1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(ui.lbl_Action->font().family(), QStringLiteral("Arial Narrow"));
    EXPECT_EQ(ui.lbl_Action->font().pointSize(), 12);
    EXPECT_EQ(ui.mm_SourceOTL->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(ui.mm_SourceOTL->font().pointSize(), 7);
    EXPECT_EQ(TextColour(ui.mm_SourceOTL), QColor(0, 0, 255));
    EXPECT_EQ(TextColour(ui.cb_UpCase), QColor(255, 0, 0));
    EXPECT_EQ(TextColour(ui.rb_FixedComment), QColor(128, 0, 128));  // inherits the options area's purple
    EXPECT_EQ(ui.bb_CloseButton->text(), QStringLiteral("&Close"));
}

// Grown, the window gives the room to the tables and the file fields; the options and
// the status keep their size at the right, the status and its buttons at the bottom.
TEST_F(MainWindow, GrowsIntoTheTablesAndFileFieldsAndRemembersItsSize) {
    window.show();
    window.resize(1200, 800);
    QTest::qWait(10);
    // The growth is 609 by 298 pixels. A control that stretches adds it to its size, one that
    // keeps to the right or bottom adds it to its position: the source field becomes 465 + 609 =
    // 1074 wide, and GroupBox4 moves to (207 + 609, 370 + 298) = (816, 668).
    const int wider = 1200 - 591;
    const int taller = 800 - 502;
    EXPECT_EQ(ui.cbx_SourceFile->geometry(), QRect(79, 32, 465 + wider, 22));
    EXPECT_EQ(ui.bb_SaveDestinationOTL->geometry(), QRect(566 + wider, 85, 23, 22));
    EXPECT_EQ(ui.GroupBox2->geometry(), QRect(8, 119, 193 + wider, 375 + taller));
    EXPECT_EQ(ui.GroupBox3->geometry(), QRect(207 + wider, 119, 381, 223));
    EXPECT_EQ(ui.GroupBox4->geometry(), QRect(207 + wider, 370 + taller, 381, 124));
    // The two tables share the width and meet where they met before.
    EXPECT_EQ(ui.mm_SourceOTL->height(), 344 + taller);
    // QRect::right() is the last column inside, one less than left plus width. In the original
    // layout the source table covers 3 to 93 and the other starts at 100, a difference of 7, which
    // is 100 - 94 + 1.
    EXPECT_EQ(ui.mm_DestinationOTL->geometry().left() - ui.mm_SourceOTL->geometry().right(), 100 - 94 + 1);
    EXPECT_EQ(ui.mm_DestinationOTL->geometry().right(), ui.GroupBox2->width() - 3);
    // bottom() is inclusive too, so the heading's last pixel row is the first row of the status
    // area. The heading is therefore left out of the overlap check below, which takes the four
    // areas only.
    EXPECT_EQ(ui.lbl_StatusHeading->geometry().bottom(), ui.GroupBox4->geometry().top());  // as laid out
    const QWidget* areas[] = {ui.GroupBox1, ui.GroupBox2, ui.GroupBox3, ui.GroupBox4};
    for (const QWidget* area : areas) {
        EXPECT_TRUE(window.rect().contains(area->geometry())) << area->objectName().toStdString();
        for (const QWidget* other : areas) {
            if (other != area) {
                EXPECT_FALSE(area->geometry().intersects(other->geometry())) << area->objectName().toStdString();
            }
        }
    }
    window.resize(300, 300);  // never below the layout
    QTest::qWait(10);
    EXPECT_EQ(window.size(), QSize(591, 502));
    // A size that is neither the minimum nor the one used above, so the new window can only have
    // it by reading what was stored. It must be constructed after close(), by which time the size
    // has been kept.
    window.resize(700, 560);
    window.close();
    Tfrm_Main again(nullptr, Folder(dir));
    EXPECT_EQ(again.size(), QSize(700, 560));
}

// Controls added to the original layout go into free space of the options and status
// areas: inside their area, over no other control, and wide enough for their text.
TEST_F(MainWindow, AddedControlsUseFreeSpace) {
    const std::pair<QWidget*, QWidget*> added[] = {
        {ui.cb_ExtendedSyntax, ui.GroupBox3}, {ui.cbx_Target, ui.GroupBox3}, {ui.cb_Verify, ui.GroupBox4}};
    for (const auto& [control, area] : added) {
        const std::string name = control->objectName().toStdString();
        EXPECT_EQ(control->parentWidget(), area) << name;
        // A child's geometry counts from its parent's corner, so the area's rectangle is moved to
        // (0, 0) before the two are compared.
        EXPECT_TRUE(QRect(QPoint(0, 0), area->size()).contains(control->geometry())) << name;
        for (QObject* child : area->children()) {
            // children() also returns objects that are not widgets, such as layouts; the cast
            // gives null for those and they are passed over.
            auto* other = qobject_cast<QWidget*>(child);
            if (other != nullptr && other != control) {
                EXPECT_FALSE(other->geometry().intersects(control->geometry()))
                    << name << " covers " << other->objectName().toStdString();
            }
        }
        EXPECT_GE(control->width(), control->sizeHint().width()) << name;
    }
    // The additions must not have pushed the window beyond its designed size.
    EXPECT_EQ(window.size(), QSize(591, 502));
}

TEST_F(MainWindow, OptionControlsKeepTheOptionsCurrent) {
    // click() acts as a user's press and emits clicked, which setChecked() does not, so handlers
    // connected to either signal are exercised.
    ui.rb_AppendComment->click();
    EXPECT_FALSE(window.Options.FixedComment);
    EXPECT_FALSE(ui.lbl_FixedTabs->isEnabled());
    EXPECT_FALSE(ui.edt_FixedTabPos->isEnabled());
    EXPECT_FALSE(ui.ud_FixedTabPos->isEnabled());
    EXPECT_TRUE(ui.lbl_AppendTabs->isEnabled());
    EXPECT_TRUE(ui.edt_AppendTab->isEnabled());
    // Switching to appended comments disables the column field but keeps its value, ready for
    // switching back.
    EXPECT_EQ(window.Options.FixedTabPos, 48);
    ui.rb_AppendComment->click();  // already selected: nothing changes
    EXPECT_FALSE(window.Options.FixedComment);
    ui.rb_FixedComment->click();
    EXPECT_TRUE(window.Options.FixedComment);
    EXPECT_FALSE(ui.edt_AppendTab->isEnabled());

    ui.cb_UpCase->click();
    EXPECT_TRUE(window.Options.UpperCaseOpcodes);
    EXPECT_TRUE(ui.cb_VarsToo->isEnabled());
    ui.cb_VarsToo->click();
    EXPECT_TRUE(window.Options.UpperCaseOperands);
    ui.cb_UpCase->click();  // unchecking UPPERCASE unchecks and disables the other
    EXPECT_FALSE(ui.cb_VarsToo->isChecked());
    EXPECT_FALSE(ui.cb_VarsToo->isEnabled());
    EXPECT_FALSE(window.Options.UpperCaseOperands);
    // Checking UPPERCASE again only enables the second box. The tick it had before is not brought
    // back.
    ui.cb_UpCase->click();
    EXPECT_TRUE(ui.cb_VarsToo->isEnabled());
    EXPECT_FALSE(ui.cb_VarsToo->isChecked());
}

TEST_F(MainWindow, SpinnersStepWithinTheirRangesAndFieldsTakeNoTyping) {
    // One row of the table below. The member pointer lets the same loop read a different option
    // for each spinner.
    struct Spinner {
        QLineEdit* field;
        QSpinBox* spinner;
        int start, lowest, highest, step;
        int TranslationOptions::*option;
    };
    const Spinner spinners[] = {
        {ui.edt_FixedTabPos, ui.ud_FixedTabPos, 48, 32, 96, 8, &TranslationOptions::FixedTabPos},
        {ui.edt_AppendTab, ui.ud_AppendTab, 2, 0, 6, 1, &TranslationOptions::AppendTabs},
        {ui.edt_PadSpace, ui.ud_PadSpace, 1, 0, 6, 1, &TranslationOptions::PadSpaces},
    };
    ui.rb_AppendComment->click();
    ui.rb_FixedComment->click();
    for (const Spinner& s : spinners) {
        SCOPED_TRACE(s.field->objectName().toStdString());
        EXPECT_TRUE(s.field->isReadOnly());
        EXPECT_FALSE(s.spinner->wrapping());
        // The appended tabs field is enabled only while its radio button is chosen, and the key
        // press below needs an enabled field. Unchecking the chosen button of an exclusive pair
        // has no effect, so it is the call that passes true that switches them.
        ui.rb_AppendComment->setChecked(s.field == ui.edt_AppendTab);
        ui.rb_FixedComment->setChecked(s.field != ui.edt_AppendTab);
        int expected = s.start;
        // Twelve steps are more than any of the ranges needs, so the upper limit is hit and must
        // hold: from 48 in steps of 8 the value reaches 96 after six steps and stays there for the
        // other six.
        for (int i = 0; i < 12; ++i) {
            s.spinner->stepUp();
            expected = std::min(expected + s.step, s.highest);
            EXPECT_EQ(s.field->text().toInt(), expected);
            EXPECT_EQ(window.Options.*s.option, expected);
        }
        QTest::keyClick(s.field, Qt::Key_Down);  // the arrow keys in the field step it
        EXPECT_EQ(s.field->text().toInt(), s.highest - s.step);
        // Starts one step below the top, at 88 or 5, which is seven or five steps from the lowest
        // value; the rest of the twelve must not go below it or wrap round.
        for (int i = 0; i < 12; ++i) s.spinner->stepDown();
        EXPECT_EQ(s.field->text().toInt(), s.lowest);
        // The field is read-only, so the digit is dropped and the lowest value, 32 or 0, still
        // stands.
        QTest::keyClicks(s.field, QStringLiteral("5"));
        EXPECT_EQ(s.field->text().toInt(), s.lowest);
    }
}

TEST_F(MainWindow, EnterStartsTheTranslationUnlessTheFocusTakesIt) {
    int starts = 0;
    // Counts presses of the button itself, however they come about, so a start through Enter is
    // seen in the same way as one by mouse.
    QObject::connect(ui.bb_Start, &QPushButton::clicked, [&starts] { ++starts; });
    window.show();
    ui.cb_UpCase->setFocus();
    QTest::keyClick(ui.cb_UpCase, Qt::Key_Return);
    QTest::qWait(300);  // animateClick
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(ui.cb_UpCase->isChecked());  // a focused button is pressed

    // A single-line field has no use for Return, so the key goes on to the default button and
    // starts one translation.
    ui.edt_DestOTL->setFocus();
    QTest::keyClick(ui.edt_DestOTL, Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_EQ(starts, 1);

    // Counted just before the key press, so the check is for exactly one more line. It also shows
    // that SourceListing follows what is typed in the table.
    const int lines = window.SourceListing.Count();
    ui.mm_SourceOTL->setFocus();
    QTest::keyClick(ui.mm_SourceOTL, Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_EQ(starts, 1);  // a memo inserts a line break
    EXPECT_EQ(window.SourceListing.Count(), lines + 1);
}

TEST_F(MainWindow, TheHistoryFileIsReadAtCreationAndWrittenAtClose) {
    // A separate folder lets each block prepare the history file before a window reads it. The
    // local main hides the fixture's window of the same name and is destroyed at the end of its
    // block, before the next file is written.
    test::TempDir other;
    const QString folder = Folder(other);
    const QString prompt = QStringLiteral("Select (or open) a source file...");
    {
        test::WriteBytes(other / "Mnemora Source History.HistFile", "/src/a.asm\r\n/src/B.ASM\r\n");
        Tfrm_Main main(nullptr, folder);
        // With files in the history neither the prompt nor the sample is added to the list. The
        // prompt is still what the box displays, although it is none of its entries.
        ASSERT_EQ(main.ui()->cbx_SourceFile->count(), 2);
        EXPECT_EQ(main.ui()->cbx_SourceFile->itemText(0), QStringLiteral("/src/a.asm"));
        EXPECT_EQ(main.ui()->cbx_SourceFile->currentText(), prompt);
        main.close();
        EXPECT_EQ(test::ReadBytes(other / "Mnemora Source History.HistFile"), "/src/a.asm\r\n/src/B.ASM\r\n");
    }
    {
        // The prompt entry names no file: read from a history an earlier version wrote,
        // it is listed, but never written.
        test::WriteBytes(other / "Mnemora Source History.HistFile",
                         "Select (or open) a source file...\r\n/src/a.asm\r\n");
        Tfrm_Main main(nullptr, folder);
        ASSERT_EQ(main.ui()->cbx_SourceFile->count(), 2);
        EXPECT_EQ(main.ui()->cbx_SourceFile->itemText(0), prompt);
        main.close();
        EXPECT_EQ(test::ReadBytes(other / "Mnemora Source History.HistFile"), "/src/a.asm\r\n");
    }
    {
        test::WriteBytes(other / "Mnemora Source History.HistFile", "");
        Tfrm_Main main(nullptr, folder);
        ASSERT_EQ(main.ui()->cbx_SourceFile->count(), 1);  // an empty history: only the sample
        main.close();
        EXPECT_EQ(test::ReadBytes(other / "Mnemora Source History.HistFile"), "");  // the sample is not kept
    }
    // The fixture's folder has no history file, which differs from an empty one: the prompt is
    // listed as well as the sample. Neither is written, so closing leaves a file of zero bytes.
    Tfrm_Main fresh(nullptr, Folder(dir));
    EXPECT_EQ(fresh.ui()->cbx_SourceFile->itemText(0), prompt);
    fresh.close();
    EXPECT_EQ(test::ReadBytes(dir / "Mnemora Source History.HistFile"), "");
}

TEST(OutputWindow, StartsWithTheSampleAndNoTranslation) {
    Tfrm_OutputFiles window(nullptr);
    Ui::Tfrm_OutputFiles& ui = *window.ui();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Source and Output Texts"));
    EXPECT_EQ(window.size(), QSize(1027, 572));
    EXPECT_FALSE(ui.bb_SaveOutput->isEnabled());
    EXPECT_EQ(ui.lbl_SourceFile->text(), QStringLiteral("<INTERNAL>"));
    EXPECT_EQ(window.SourceText.Count(), 776);
    EXPECT_EQ(ui.mm_Source->document()->blockCount(), 777);  // 776 lines and the empty one after the last
    EXPECT_TRUE(ui.mm_Dest->toPlainText().isEmpty());
    EXPECT_EQ(TextColour(ui.mm_Source), QColor(0, 0, 128));
    EXPECT_EQ(TextColour(ui.mm_Dest), QColor(0, 128, 0));
    EXPECT_EQ(ui.mm_Source->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(ui.mm_Source->font().pointSize(), 10);
    EXPECT_EQ(ui.mm_Dest->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(window.ChangeFont1->text(), QStringLiteral("Change Font..."));

    // The window is a local variable here, so the button may only hide it; a close that deleted it
    // would destroy it twice.
    ui.btn_Close->click();  // hides, never destroys
    EXPECT_FALSE(window.isVisible());
}

// Each text is a pane with its own heading: the split gives both halves, follows the
// window's width, keeps every heading inside its pane, and is kept for the next start.
TEST(OutputWindow, SplitsItsWidthBetweenTwoPanesWithTheirHeadings) {
    // Declared before the windows so that it outlives them: the second window has to find the size
    // and split that the first one stored.
    test::OwnConfigFolder config;
    // Long enough to be shortened in a window 1027 wide, yet short enough to be shown whole at
    // 1827.
    const QString longPath =
        QStringLiteral("/home/someone/a/very/long/folder/name/that/goes/on/and/on/beyond/the/label/PROGRAM.ASM");
    const auto expectHeadingsInTheirPanes = [](Ui::Tfrm_OutputFiles& ui) {
        const auto inside = [](const QWidget* control, const QWidget* pane) {
            // The control may sit in a panel inside the pane, so its corner is converted to the
            // pane's coordinates first. mapTo() requires the pane to be one of its ancestors.
            const QRect placed(control->mapTo(pane, QPoint(0, 0)), control->size());
            return QRect(QPoint(0, 0), pane->size()).contains(placed);
        };
        for (const QWidget* control : {static_cast<QWidget*>(ui.Label4), static_cast<QWidget*>(ui.bb_SaveOutput),
                                       static_cast<QWidget*>(ui.btn_Close)})
            EXPECT_TRUE(inside(control, ui.pn_OutputPane)) << control->objectName().toStdString();
        EXPECT_TRUE(inside(ui.lbl_SourceFile, ui.pn_SourcePane));
        EXPECT_GE(ui.Label4->width(), ui.Label4->sizeHint().width());  // the heading is not cut
        EXPECT_LE(ui.Label4->geometry().right(), ui.bb_SaveOutput->geometry().left());
    };
    {
        Tfrm_OutputFiles window(nullptr);
        Ui::Tfrm_OutputFiles& ui = *window.ui();
        window.show();
        window.resize(1027, 572);  // as designed, on a screen of any size
        window.ShowSourceFile(longPath);
        QTest::qWait(10);
        // The width left beside the handle may be odd, and then one half gets the extra pixel.
        EXPECT_LE(std::abs(ui.mm_Source->width() - ui.mm_Dest->width()), 1);
        EXPECT_EQ(ui.mm_Source->width() + ui.mm_Dest->width() + ui.sp_Texts->handleWidth(), 1027);
        EXPECT_EQ(ui.Panel2->height(), 41);
        EXPECT_EQ(ui.Panel4->height(), 41);
        expectHeadingsInTheirPanes(ui);
        // The label's text is itself shortened, with an ellipsis character, and must keep the file
        // name, the part that tells one source from another.
        EXPECT_TRUE(ui.lbl_SourceFile->text().endsWith(QStringLiteral("/PROGRAM.ASM")));
        EXPECT_TRUE(ui.lbl_SourceFile->text().contains(QChar(0x2026)));
        EXPECT_LE(ui.lbl_SourceFile->fontMetrics().horizontalAdvance(ui.lbl_SourceFile->text()),
                  ui.lbl_SourceFile->width());

        window.resize(1827, 572);
        QTest::qWait(10);
        EXPECT_LE(std::abs(ui.mm_Source->width() - ui.mm_Dest->width()), 1);
        expectHeadingsInTheirPanes(ui);
        EXPECT_EQ(ui.lbl_SourceFile->text(), longPath);  // room enough now: shown whole

        // Made as narrow as it goes, and with the split moved by the user.
        window.resize(100, 572);
        QTest::qWait(10);
        expectHeadingsInTheirPanes(ui);
        window.resize(780, 500);
        // 250 is far from an even split of 780, so the second window cannot arrive at it by
        // default. setSizes() does not emit splitterMoved, which normally comes from dragging the
        // handle, so the signal is sent by hand; 1 is the index of the handle between the two
        // panes.
        ui.sp_Texts->setSizes({250, 780 - 250 - ui.sp_Texts->handleWidth()});
        emit ui.sp_Texts->splitterMoved(250, 1);
        // The window is destroyed at the end of this block without being closed, so its size and
        // split are stored by an explicit call.
        window.RememberSize();
    }
    Tfrm_OutputFiles again(nullptr);
    // The splitter hands out its widths when the window is laid out, so it has to be shown before
    // the left pane can be measured.
    again.show();
    QTest::qWait(10);
    EXPECT_EQ(again.size(), QSize(780, 500));
    EXPECT_EQ(again.ui()->mm_Source->width(), 250);
}

TEST(ErrorListWindow, StartsWithItsPlaceholderLine) {
    Tdlg_ErrorList window(nullptr);
    Ui::Tdlg_ErrorList& ui = *window.ui();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("List of translation errors"));
    EXPECT_EQ(window.size(), QSize(881, 539));
    // Equal limits mean that the user cannot resize this window, so the fixed rectangles below
    // hold for as long as it is open.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(ui.mm_ErrorList->toPlainText(), QStringLiteral("Memo1"));
    EXPECT_EQ(window.ErrorList.Count(), 1);
    EXPECT_TRUE(ui.OKBtn->isDefault());
    // The list leaves a border of one pixel at the left, top and right: 1 + 879 = 880 of 881. It
    // ends at 499, above the buttons at 506, and the right button ends at 798 + 75 = 873, eight
    // pixels from the edge.
    EXPECT_EQ(ui.mm_ErrorList->geometry(), QRect(1, 1, 879, 498));
    EXPECT_EQ(ui.OKBtn->geometry(), QRect(717, 506, 75, 25));
    EXPECT_EQ(ui.CancelBtn->geometry(), QRect(798, 506, 75, 25));
}

}  // namespace
}  // namespace mnemora
