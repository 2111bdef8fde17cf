// Pictures of the three windows for people to look at (build/screenshots/*.png): as
// they start, and after a translation with an invalid opcode and a line that differs
// under verification (line numbers, a flagged line, the error list), in the light
// palette and in a dark one. The dark palette's colours are checked for contrast.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QScrollBar>
#include <algorithm>

#include "support/TempDir.h"
#include "ui/BytesColumn.h"
#include "ui/ChangeMap.h"
#include "ui/Colours.h"
#include "ui/ProgramWindowsFixture.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraErrorList.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

void Save(QWidget& window, const QString& name) {
    window.show();
    QTest::qWait(50);
    const QPixmap picture = window.grab();
    QDir().mkpath(QStringLiteral(MNEMORA_SCREENSHOT_DIR));
    const QString path = QStringLiteral(MNEMORA_SCREENSHOT_DIR "/") + name;
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    EXPECT_EQ(picture.size(), window.size());
}

TEST(Screenshots, OfTheThreeWindows) {
    test::OwnConfigFolder config;
    test::TempDir dir;
    Tfrm_Main main(nullptr, QString::fromStdString(dir.path().string()));
    Tdlg_ErrorList errors(&main);
    Tfrm_OutputFiles output(&main);
    Save(main, QStringLiteral("main-window.png"));
    Save(output, QStringLiteral("output-texts-window.png"));
    Save(errors, QStringLiteral("error-list-window.png"));
}

// A palette as dark desktop themes have it.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(60, 60, 64));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return dark;
}

class AfterARun : public test::ProgramWindows {
protected:
    void Translate() {
        test::WriteBytes(
            dir / "prog.asm",
            "; A program with two faults\r\nSTART:\tLXI\tSP,STACK\t; stack\r\n\tMVI\tA,B\t\t; B is a symbol "
            "here\r\n\tFOO\t3\r\n\tRET\r\nSTACK\tEQU\t0FFFFH\r\n");
        main.OpenSourceFile(test::Q(dir / "prog.asm"));
        ui.cb_Verify->setChecked(true);
        main.bb_StartClick();
        output.GoToSourceLine(2);
    }
    void SaveAll(const QString& suffix) {
        Save(main, QStringLiteral("main-window-after-run") + suffix + QStringLiteral(".png"));
        Save(output, QStringLiteral("output-texts-window-after-run") + suffix + QStringLiteral(".png"));
        Save(errors, QStringLiteral("error-list-window-after-run") + suffix + QStringLiteral(".png"));
        errors.hide();
        output.hide();
    }
};

TEST_F(AfterARun, InTheLightPalette) {
    Translate();
    SaveAll({});
    // The bytes column beside the translation, with a tooltip's worth of a line that differs.
    output.ShowBytes1->setChecked(true);
    Save(output, QStringLiteral("output-texts-window-after-run-bytes.png"));
    output.ShowBytes1->setChecked(false);
    output.hide();
}

// Every text reads on what it is drawn on (labels on the window, combo boxes and
// buttons on their face, fields on their base), enabled or not: at `least` for the
// colours of enabled controls, and disabled ones at 4.5:1 whatever the desktop draws.
void ExpectReadable(QWidget* window, double least) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(window) || qobject_cast<QPlainTextEdit*>(widget->parentWidget())) continue;
        const QPalette& palette = widget->palette();
        const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
        // Check boxes, radio buttons and labels draw their text straight on the window.
        const bool onWindow =
            qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr;
        const QColor colour = palette.color(group, onWindow ? QPalette::WindowText : widget->foregroundRole());
        const QColor background = palette.color(group, onWindow ? QPalette::Window : widget->backgroundRole());
        EXPECT_GE(ContrastRatio(colour, background), widget->isEnabled() ? least : kReadable)
            << widget->objectName().toStdString() << (widget->isEnabled() ? "" : " (disabled)");
    }
}

// On a light desktop the design's own hues stay (teal and red read at 4.0 and 3.5:1);
// a colour that could not be read at all there, the notice's silver, is darkened.
TEST(LightPalette, EveryTextCanBeReadAndTheNoticeReadsWell) {
    test::OwnConfigFolder config;
    test::TempDir dir;
    Tfrm_Main main(nullptr, QString::fromStdString(dir.path().string()));
    Tdlg_ErrorList errors(&main);
    Tfrm_OutputFiles output(&main);
    for (QWidget* window : std::initializer_list<QWidget*>{&main, &errors, &output}) ExpectReadable(window, kLegible);
    const QLabel* notice = main.ui()->lbl_Notice;
    EXPECT_GE(ContrastRatio(notice->palette().color(QPalette::WindowText), notice->palette().color(QPalette::Window)),
              kReadable);
    EXPECT_EQ(main.ui()->lbl_Action->palette().color(QPalette::WindowText), QColor(0, 128, 128));
}

TEST(DarkPalette, KeepsTheWindowsHuesReadable) {
    const QPalette previous = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    {
        test::OwnConfigFolder config;
        test::TempDir dir;
        Tfrm_Main main(nullptr, QString::fromStdString(dir.path().string()));
        Tdlg_ErrorList errors(&main);
        Tfrm_OutputFiles output(&main);
        for (QWidget* window : std::initializer_list<QWidget*>{&main, &errors, &output})
            ExpectReadable(window, kReadable);
        // The source text is navy: the same hue, lighter.
        const QColor source = output.ui()->mm_Source->palette().color(QPalette::Text);
        EXPECT_EQ(source.hue(), QColor(0, 0, 128).hue());
        EXPECT_GT(source.lightness(), QColor(0, 0, 128).lightness());
        main.SetStatusLine(QStringLiteral("1 Translation Errors!"), QColor(255, 0, 0));
        EXPECT_GE(ContrastRatio(main.ui()->lbl_Status->palette().color(QPalette::WindowText),
                                main.ui()->lbl_Status->palette().color(QPalette::Window)),
                  4.5);

        // Pictures of the dark windows after a run.
        test::WriteBytes(dir / "prog.asm", "\tLXI\tSP,0\r\n\tMVI\tA,B\r\n\tFOO\r\n\tRET\r\n");
        frm_Main = &main;
        dlg_ErrorList = &errors;
        frm_OutputFiles = &output;
        main.OpenSourceFile(test::Q(dir / "prog.asm"));
        main.ui()->cb_Verify->setChecked(true);
        main.bb_StartClick();
        output.GoToSourceLine(1);
        Save(main, QStringLiteral("main-window-after-run-dark.png"));
        Save(output, QStringLiteral("output-texts-window-after-run-dark.png"));
        Save(errors, QStringLiteral("error-list-window-after-run-dark.png"));
        errors.hide();
        frm_Main = nullptr;
        dlg_ErrorList = nullptr;
        frm_OutputFiles = nullptr;
    }
    QApplication::setPalette(previous);
}

// The windows after translating a real program on a screen of a common size, given by
// ctest in MNEMORA_TEST_SCREEN as "1366x768" or "1920x1080@2" (a scale factor): each
// window whole on the screen, the translation beside the main window's status when the
// screen has room for it there, each heading inside its pane and not cut; a picture of
// the whole screen in both palettes.
TEST(OnAScreen, NothingIsCutOffOrCovered) {
    const QString screenName = qEnvironmentVariable("MNEMORA_TEST_SCREEN");
    if (screenName.isEmpty()) GTEST_SKIP() << "ctest runs this on screens of given sizes";
    const QPalette previous = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) QApplication::setPalette(DarkPalette());
        test::OwnConfigFolder config;
        test::TempDir dir;
        Tfrm_Main main(nullptr, test::Q(dir.path()));
        Tdlg_ErrorList errors(&main);
        Tfrm_OutputFiles output(&main);
        frm_Main = &main;
        dlg_ErrorList = &errors;
        frm_OutputFiles = &output;
        main.show();
        main.OpenSourceFile(QStringLiteral(MNEMORA_CORPUS_DIR "/sortlib.asm"));
        main.ui()->cb_Verify->setChecked(true);
        main.bb_StartClick();
        output.GoToSourceLine(40);
        QTest::qWait(50);

        const QRect screen = main.screen()->availableGeometry();
        const QStringList size = screenName.section(QLatin1Char('@'), 0, 0).split(QLatin1Char('x'));
        const double scale =
            screenName.contains(QLatin1Char('@')) ? screenName.section(QLatin1Char('@'), 1).toDouble() : 1;
        EXPECT_EQ(screen.size(), QSize(qRound(size[0].toInt() / scale), qRound(size[1].toInt() / scale)));
        ASSERT_TRUE(output.isVisible());
        for (const QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&output)})
            EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->objectName().toStdString();
        const QWidget* status = main.ui()->GroupBox4;
        const QRect statusOnScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
        // Too wide to stand beside the main window on these screens, it stands at the
        // right edge: below the main window where the screen is high enough for that,
        // else over as little of it as it can.
        EXPECT_EQ(output.frameGeometry().right(), screen.right());
        if (screen.height() >= 1080) {
            EXPECT_FALSE(output.frameGeometry().intersects(main.frameGeometry()));
        }
        Ui::Tfrm_OutputFiles& texts = *output.ui();
        for (const QWidget* control : {static_cast<QWidget*>(texts.Label4), static_cast<QWidget*>(texts.bb_SaveOutput),
                                       static_cast<QWidget*>(texts.btn_Close)}) {
            const QRect placed(control->mapTo(texts.pn_OutputPane, QPoint(0, 0)), control->size());
            EXPECT_TRUE(texts.pn_OutputPane->rect().contains(placed)) << control->objectName().toStdString();
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->objectName().toStdString();
        }

        // A screen as wide as a laptop's gives each text a line of 80 columns.
        for (const QPlainTextEdit* pane : {static_cast<QPlainTextEdit*>(texts.mm_Source),
                                           static_cast<QPlainTextEdit*>(texts.mm_Dest)}) {
            const double columns = (pane->viewport()->width() - 2 * pane->document()->documentMargin()) /
                                   QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char('0'));
            if (screen.width() >= 1366) {
                EXPECT_GE(columns, 80) << pane->objectName().toStdString();
            }
        }

        const auto picture = [&](const QString& what) {
            QDir().mkpath(QStringLiteral(MNEMORA_SCREENSHOT_DIR));
            // Pictures from an X server are named apart from the offscreen ones.
            const QString platform =
                QGuiApplication::platformName() == QStringLiteral("xcb") ? QStringLiteral("-x11") : QString();
            const QString path = QStringLiteral(MNEMORA_SCREENSHOT_DIR "/screen-%1%2%3-%4.png")
                                     .arg(QString(screenName).replace(QLatin1Char('@'), QStringLiteral("-scale")),
                                          platform, what, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(main.screen()->grabWindow(0).save(path)) << path.toStdString();
        };
        picture({});

        // The find bar takes its own height under the texts and no more; a hit far to
        // the right in the translation leaves the source showing the start of its lines.
        const int height = texts.mm_Source->height();
        texts.mm_Dest->setFocus();
        output.Find1->trigger();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("borrow"));
        QTest::qWait(50);
        ASSERT_TRUE(texts.pn_FindBar->isVisible());
        EXPECT_EQ(texts.pn_FindBar->height(), texts.pn_FindBar->sizeHint().height());
        EXPECT_EQ(texts.mm_Source->height(), height - texts.pn_FindBar->height());
        EXPECT_EQ(texts.mm_Dest->height(), texts.mm_Source->height());
        EXPECT_EQ(texts.mm_Dest->textCursor().selectedText(), QStringLiteral("borrow"));
        picture(QStringLiteral("-find"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(texts.pn_FindBar->isVisible());

        // F8 (from line 40) says which problem it went to; the error list then opens at
        // its entry, whole on a screen that can hold it and, where the screen has room,
        // clear of both texts.
        output.GoToProblem(1);
        const QString said = main.ui()->lbl_Status->text();
        EXPECT_TRUE(said.startsWith(QStringLiteral("Problem 2 of 2: ***ERROR*** "))) << said.toStdString();
        bool listed = false;
        QTimer::singleShot(200, &errors, [&] {
            listed = true;
            if (screen.height() >= 768) {
                EXPECT_TRUE(screen.contains(errors.frameGeometry()));
            }
            EXPECT_TRUE(said.endsWith(errors.ui()->mm_ErrorList->textCursor().selectedText()));
            for (const QWidget* pane : {static_cast<QWidget*>(texts.mm_Source), static_cast<QWidget*>(texts.mm_Dest)})
                if (screen.height() >= 1080) {
                    EXPECT_FALSE(errors.frameGeometry().intersects(QRect(pane->mapToGlobal(QPoint()), pane->size())))
                        << pane->objectName().toStdString();
                }
            picture(QStringLiteral("-errors"));
            errors.reject();
        });
        main.bb_ShowErrorsClick();
        EXPECT_TRUE(listed);

        // The bytes column and the change map stand between the translation and its
        // scroll bar, inside its frame, and leave it a text of use; F7 goes to a change
        // and a hover over the column tells that statement's encodings.
        output.ShowBytes1->setChecked(true);
        QTest::qWait(20);
        const QWidget* bytes = output.Bytes();
        const QWidget* map = output.Map();
        const QRect view = texts.mm_Dest->viewport()->geometry();
        EXPECT_EQ(bytes->geometry().left(), view.right() + 1);
        EXPECT_EQ(map->geometry().left(), bytes->geometry().right() + 1);
        EXPECT_LT(map->geometry().right(), texts.mm_Dest->verticalScrollBar()->mapTo(texts.mm_Dest, QPoint()).x());
        EXPECT_EQ(bytes->height(), view.height());
        EXPECT_GE(view.width(), 40 * QFontMetrics(texts.mm_Dest->font()).horizontalAdvance(QLatin1Char('0')));
        QApplication::setActiveWindow(&output);
        QTest::keyClick(&output, Qt::Key_F7);
        const int line = texts.mm_Dest->textCursor().blockNumber();
        EXPECT_TRUE(std::binary_search(output.ChangedLines().begin(), output.ChangedLines().end(), line));
        const QRect lineAt = texts.mm_Dest->cursorRect(texts.mm_Dest->textCursor());
        QHelpEvent hover(QEvent::ToolTip, QPoint(4, lineAt.center().y()),
                         bytes->mapToGlobal(QPoint(4, lineAt.center().y())));
        QApplication::sendEvent(const_cast<QWidget*>(bytes), &hover);
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("8080: "))) << QToolTip::text().toStdString();
        QTest::qWait(50);
        picture(QStringLiteral("-bytes"));
        QToolTip::hideText();
        output.ShowBytes1->setChecked(false);
        frm_Main = nullptr;
        dlg_ErrorList = nullptr;
        frm_OutputFiles = nullptr;
    }
    QApplication::setPalette(previous);
}

}  // namespace
}  // namespace mnemora
