#include "ui/MnemoraDisplay.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QFileDialog>
#include <QFileInfo>
#include <optional>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "assembler/ProgramProof.h"
#include "engine/BuiltinSample.h"
#include "ui/BytesColumn.h"
#include "ui/ChangeMap.h"
#include "ui/LineChanges.h"
#include "ui/NumberedTextEdit.h"
#include "platform/FilePaths.h"
#include "ui/Dialogs.h"
#include "ui/FindBar.h"
#include "ui/TextPanes.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"
#include "ui/Colours.h"
#include "ui/UserSettings.h"
#include "ui_MnemoraMain.h"
#include "ui_MnemoraDisplay.h"

namespace mnemora {
namespace {
// What lbl_SourceFile shows while the source is the built-in sample.
const QString kInternalSource = QStringLiteral("<INTERNAL>");
const QString kFontKey = QStringLiteral("output/font");
const QString kSplitKey = QStringLiteral("output/split");
const QString kSizeKey = QStringLiteral("output/size");
const QString kZoomKey = QStringLiteral("output/zoom");
const QString kBytesKey = QStringLiteral("output/bytes");
// Lines compared for the change map in one pass through the event loop: a few
// milliseconds' work.
constexpr int kLinesScannedAtOnce = 8192;
constexpr double kSmallestPoints = 4;
constexpr double kLargestPoints = 72;
// Columns each text shows when the window opens on a screen wide enough: a line of the
// width that terminals and editors open at.
constexpr int kColumnsShown = 80;
// The smallest size a text is made to fit them, in points.
constexpr double kSmallestFitted = 8;
// Below the main window the texts need at least this height to be of use; with less
// room the window covers part of the main window instead.
constexpr int kLowestBelow = 400;

// The font chosen at an earlier start, if the settings hold one that reads: a size and
// weight that Qt's font dialog could give; underline and strike-out are no choice here.
std::optional<QFont> RememberedFont() {
    const QString text = UserSettings::Current().Value(kFontKey).toString();
    QFont font;
    if (text.isEmpty() || !font.fromString(text)) return std::nullopt;
    if (font.pointSizeF() < 4 || font.pointSizeF() > 144 || font.weight() < QFont::Thin || font.weight() > QFont::Black)
        return std::nullopt;
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setOverline(false);
    return font;
}
}  // namespace

Tfrm_OutputFiles::Tfrm_OutputFiles(QWidget* owner)
    : QWidget(owner, Qt::Window), ui_(std::make_unique<Ui::Tfrm_OutputFiles>()) {
    ui_->setupUi(this);
    AdaptColoursToPalette(this);
    move(299, 251);
    if (const QSize remembered = UserSettings::Current().Value(kSizeKey).toSize(); remembered.isValid())
        resize(remembered.expandedTo(minimumSizeHint()));
    SetUpSplit();

    UseEightColumnTabs(ui_->mm_Source);
    LetTabMoveFocus(ui_->mm_Source);
    UseEightColumnTabs(ui_->mm_Dest);
    LetTabMoveFocus(ui_->mm_Dest);
    FillBuiltinSample(SourceText);
    SourceView = new MemoBinding(ui_->mm_Source, SourceText, this);
    OutputView = new MemoBinding(ui_->mm_Dest, OutputText, this);

    // The font chosen at an earlier start, if any, at the size it was zoomed to.
    chosenFont_ = RememberedFont().value_or(ui_->mm_Dest->font());
    zoom_ = UserSettings::Current().Value(kZoomKey, 0).toInt();
    ApplyTextFont();
    SetUpMemoMenu();
    SetUpChanges();
    SetUpFinding();
    dlg_FontChange = new QFontDialog(this);
    dlg_FontChange->setObjectName(QStringLiteral("dlg_FontChange"));
    dlg_FontChange->setOption(QFontDialog::DontUseNativeDialog);
    // Qt's dialog has no option to leave its effects out; its effects box is hidden.
    for (QGroupBox* box : dlg_FontChange->findChildren<QGroupBox*>())
        if (box->findChild<QCheckBox*>() != nullptr) box->hide();
    for (QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest})
        connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& at) {
            menuPane_ = memo;
            pm_MemoMenu->popup(memo->viewport()->mapToGlobal(at));
        });
    for (bool vertical : {true, false}) {
        FollowScroll(ui_->mm_Source, ui_->mm_Dest, vertical);
        FollowScroll(ui_->mm_Dest, ui_->mm_Source, vertical);
    }
    ui_->mm_Dest->SetLineLabels([this](int block) {
        // A source line's number beside the first of its translation lines only.
        const int line = SourceLineOf(block);
        return OutputLineOf(line) == block ? QString::number(line) : QString();
    });
    connect(ui_->bb_SaveOutput, &QPushButton::clicked, this, &Tfrm_OutputFiles::bb_SaveOutputClick);
    connect(ui_->btn_Close, &QPushButton::clicked, this, &Tfrm_OutputFiles::btn_CloseClick);

    FormCreate();
}

Tfrm_OutputFiles::~Tfrm_OutputFiles() = default;

// The memos' own menu: the font of both, the usual editing commands for the memo it
// was opened on, and whether the two scroll together. Esc hides the window.
void Tfrm_OutputFiles::SetUpMemoMenu() {
    pm_MemoMenu = new QMenu(this);
    pm_MemoMenu->setObjectName(QStringLiteral("pm_MemoMenu"));
    ChangeFont1 = pm_MemoMenu->addAction(QStringLiteral("Change Font..."));
    ChangeFont1->setObjectName(QStringLiteral("ChangeFont1"));
    connect(ChangeFont1, &QAction::triggered, this, &Tfrm_OutputFiles::ChangeFont1Click);
    pm_MemoMenu->addSeparator();
    const auto edit = [this](const QString& text, const QKeySequence& keys, void (QPlainTextEdit::*command)()) {
        QAction* action = pm_MemoMenu->addAction(text, this, [this, command] {
            if (menuPane_ != nullptr) (menuPane_->*command)();
        });
        // The key is shown; the text itself takes it (the action would not know which).
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        return action;
    };
    edit(QStringLiteral("Copy"), QKeySequence::Copy, &QPlainTextEdit::copy)->setObjectName(QStringLiteral("Copy1"));
    edit(QStringLiteral("Paste"), QKeySequence::Paste, &QPlainTextEdit::paste)->setObjectName(QStringLiteral("Paste1"));
    edit(QStringLiteral("Select All"), QKeySequence::SelectAll, &QPlainTextEdit::selectAll)
        ->setObjectName(QStringLiteral("SelectAll1"));
    pm_MemoMenu->addSeparator();
    // The main window holds these keys for every window of the program; the menu names them.
    pm_MemoMenu->addAction(QStringLiteral("Next Problem\tF8"), this, [this] { GoToProblem(1); })
        ->setObjectName(QStringLiteral("NextProblem1"));
    pm_MemoMenu->addAction(QStringLiteral("Previous Problem\tShift+F8"), this, [this] { GoToProblem(-1); })
        ->setObjectName(QStringLiteral("PreviousProblem1"));
    // Keys of the whole window: each action belongs to the window as well as to the menu.
    const auto command = [this](QAction*& action, const char* name, const QString& text,
                                const QList<QKeySequence>& keys, auto handler) {
        action = pm_MemoMenu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setShortcutVisibleInContextMenu(true);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    command(NextChange1, "NextChange1", QStringLiteral("Next Change"), {QKeySequence(Qt::Key_F7)},
            [this] { GoToChange(1); });
    command(PreviousChange1, "PreviousChange1", QStringLiteral("Previous Change"),
            {QKeySequence(Qt::SHIFT | Qt::Key_F7)}, [this] { GoToChange(-1); });
    pm_MemoMenu->addSeparator();
    command(Find1, "Find1", QStringLiteral("Find..."), {QKeySequence::Find}, [this] {
        ui_->pn_FindBar->OpenFor(menuPane_ != nullptr && pm_MemoMenu->isVisible() ? menuPane_ : FocusedText());
    });
    command(FindNext1, "FindNext1", QStringLiteral("Find Next"), {QKeySequence(Qt::Key_F3)}, [this] {
        if (!ui_->pn_FindBar->FindAgain(1)) ui_->pn_FindBar->OpenFor(FocusedText());
    });
    command(FindPrevious1, "FindPrevious1", QStringLiteral("Find Previous"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)},
            [this] {
                if (!ui_->pn_FindBar->FindAgain(-1)) ui_->pn_FindBar->OpenFor(FocusedText());
            });
    command(GoToLine1, "GoToLine1", QStringLiteral("Go to Line..."), {QKeySequence(Qt::CTRL | Qt::Key_G)},
            [this] { GoToLineClick(); });
    pm_MemoMenu->addSeparator();
    command(ZoomIn1, "ZoomIn1", QStringLiteral("Zoom In"),
            {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { Zoom(1); });
    command(ZoomOut1, "ZoomOut1", QStringLiteral("Zoom Out"), {QKeySequence::ZoomOut}, [this] { Zoom(-1); });
    command(ZoomReset1, "ZoomReset1", QStringLiteral("Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
            [this] { Zoom(0); });
    pm_MemoMenu->addSeparator();
    ScrollTogether1 = pm_MemoMenu->addAction(QStringLiteral("Scroll Together"));
    ScrollTogether1->setObjectName(QStringLiteral("ScrollTogether1"));
    ScrollTogether1->setCheckable(true);
    ScrollTogether1->setChecked(true);
    ShowBytes1 = pm_MemoMenu->addAction(QStringLiteral("Show Bytes"));
    ShowBytes1->setObjectName(QStringLiteral("ShowBytes1"));
    ShowBytes1->setCheckable(true);
    pm_MemoMenu->addSeparator();
    SaveProgram1 = pm_MemoMenu->addAction(QStringLiteral("Save Program..."), this, [] { frm_Main->SaveProgramClick(); });
    SaveProgram1->setObjectName(QStringLiteral("SaveProgram1"));
    SaveProgram1->setEnabled(false);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &Tfrm_OutputFiles::btn_CloseClick);
    ui_->bb_SaveOutput->setToolTip(QStringLiteral("Save the translation (") +
                                   QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText) +
                                   QLatin1Char(')'));
    ui_->btn_Close->setToolTip(QStringLiteral("Close this window (Esc)"));
}

// The two texts share the width in halves, each with its heading, until the user
// moves the split; where it was left is kept for the next start.
void Tfrm_OutputFiles::SetUpSplit() {
    QSplitter* split = ui_->sp_Texts;
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    const int half = (width() - split->handleWidth()) / 2;
    split->setSizes({width() - split->handleWidth() - half, half});
    split->restoreState(UserSettings::Current().Value(kSplitKey).toByteArray());
    connect(split, &QSplitter::splitterMoved, this,
            [split] { UserSettings::Current().SetValue(kSplitKey, split->saveState()); });
    // The file name is shortened to the room its label has, which the split decides,
    // once it is shown.
    ui_->lbl_SourceFile->installEventFilter(this);
    ui_->lbl_Problem->installEventFilter(this);
}

bool Tfrm_OutputFiles::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        for (QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest})
            if (watched == memo->viewport()) ApplyMarks(memo);
    if (event->type() == QEvent::Wheel &&
        (watched == ui_->mm_Source->viewport() || watched == ui_->mm_Dest->viewport())) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (const int delta = wheel->angleDelta().y(); delta != 0) Zoom(delta > 0 ? 1 : -1);
            return true;
        }
    }
    if (watched == ui_->lbl_SourceFile && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        ShowSourceFile(sourceFile_);
    if (watched == ui_->lbl_Problem && event->type() == QEvent::Resize)
        ShowProblem(ui_->lbl_Problem->toolTip());
    return QWidget::eventFilter(watched, event);
}

void Tfrm_OutputFiles::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The marks follow what is in view, which a hidden window cannot tell.
    for (QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest}) ApplyMarks(memo);
    if (shownBefore_) return;
    shownBefore_ = true;
    KeepOnScreen();
}

void Tfrm_OutputFiles::RememberSize() { UserSettings::Current().SetValue(kSizeKey, size()); }

// The window opens wide enough for each text to show kColumnsShown columns where the
// screen allows: beside the main window when there is room for that there, else at the
// screen's right edge, below the main window where the screen is high enough and over
// as little of the main window as it can where it is not. It always ends up
// on the screen, its frame included; a window manager frames it only after it is shown,
// so until then it is taken to get the main window's frame.
void Tfrm_OutputFiles::KeepOnScreen() {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
    const QScreen* screen = owner->screen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameMargins(this, owner);
    const QSize inside = room.size().shrunkBy(frame);
    // A size the user gave the window at an earlier start stays (as far as it fits).
    if (!UserSettings::Current().Value(kSizeKey).toSize().isValid()) {
        // A screen too narrow for such lines at the chosen size shows them smaller, as
        // Zoom Out would, for as long as the window is open (it is not remembered).
        while (WidthForColumns() > inside.width() && chosenFont_.pointSizeF() + zoom_ - 1 >= kSmallestFitted) {
            --zoom_;
            ApplyTextFont();
        }
        resize(std::max(width(), WidthForColumns()), height());
    }
    resize(std::min(width(), inside.width()), std::min(height(), inside.height()));
    // From here on the place is that of the frame.
    QPoint place = frameGeometry().topLeft();
    if (const auto* main = qobject_cast<const Tfrm_Main*>(owner); main != nullptr && main->isVisible()) {
        const QRect taken = main->frameGeometry();
        const int below = room.bottom() - taken.bottom() - frame.top() - frame.bottom();
        if (room.right() - taken.right() >= width() + frame.left() + frame.right()) {
            place.setX(taken.right() + 1);
        } else {
            place.setX(room.right() + 1 - width() - frame.left() - frame.right());
            if (below >= kLowestBelow) {
                resize(width(), std::min(height(), below));
                place.setY(taken.bottom() + 1);
            }
        }
    }
    // A window that cannot be made as small as the screen keeps its top left corner on it.
    const QSize outside = size().grownBy(frame);
    MoveFrameTo(this,
                QPoint(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - outside.width())),
                       std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outside.height()))),
                frame);
}

int Tfrm_OutputFiles::WidthForColumns() const {
    int missing = 0;
    for (const QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest}) {
        const double line = kColumnsShown * QFontMetricsF(memo->font()).horizontalAdvance(QLatin1Char('0')) +
                            2 * memo->document()->documentMargin() + memo->cursorWidth();
        missing = std::max(missing, static_cast<int>(std::ceil(line)) - memo->viewport()->width());
    }
    // The split shares a change of width in halves.
    return width() + 2 * missing;
}

void Tfrm_OutputFiles::FormCreate() {
    ui_->bb_SaveOutput->setEnabled(false);
    ShowSourceFile(kInternalSource);
    MarkSourceSaved();
    ui_->mm_Dest->setFocus();
}

void Tfrm_OutputFiles::ShowSourceFile(const QString& path) {
    sourceFile_ = path;
    QLabel* label = ui_->lbl_SourceFile;
    const QFontMetrics metrics(label->font());
    // Until it is shown the label has no width of its own yet: the name is kept whole.
    const int room = label->isVisible() ? label->width() : QWIDGETSIZE_MAX;
    QString shown = path;
    if (metrics.horizontalAdvance(path) > room) {
        // Keep the file name whole; shorten the folder part in its middle.
        const int cut = static_cast<int>(path.lastIndexOf(QLatin1Char('/'))) + 1;
        const QString name = path.mid(cut);
        const int folderRoom = room - metrics.horizontalAdvance(name);
        shown = folderRoom > metrics.horizontalAdvance(QStringLiteral("..."))
                    ? metrics.elidedText(path.left(cut), Qt::ElideMiddle, folderRoom) + name
                    : metrics.elidedText(path, Qt::ElideLeft, room);
    }
    label->setText(shown);
    label->setToolTip(path);
}

// Both texts take the chosen font and keep their own colours. The dialog starts at the
// face the texts really show (a face the system lacks is shown by another one), so
// that OK alone changes nothing; underline and strike-out are no choice here.
void Tfrm_OutputFiles::ChangeFont1Click() {
    const QFont current = ui_->mm_Dest->font();
    QFont shown = current;
    shown.setFamily(QFontInfo(current).family());
    dlg_FontChange->setCurrentFont(shown);
    if (dlg_FontChange->exec() != QDialog::Accepted) return;
    QFont chosen = dlg_FontChange->selectedFont();
    chosen.setUnderline(false);
    chosen.setStrikeOut(false);
    if (chosen == shown) return;
    // The size chosen is the size shown: the zoom starts again from it.
    chosenFont_ = chosen;
    zoom_ = 0;
    ApplyTextFont();
    UserSettings::Current().SetValue(kFontKey, chosen.toString());
    UserSettings::Current().SetValue(kZoomKey, zoom_);
}

void Tfrm_OutputFiles::ApplyTextFont() {
    QFont font = chosenFont_;
    const double chosen = chosenFont_.pointSizeF();
    zoom_ = std::clamp(zoom_, static_cast<int>(std::ceil(kSmallestPoints - chosen)),
                       static_cast<int>(std::floor(kLargestPoints - chosen)));
    font.setPointSizeF(chosen + zoom_);
    for (QPlainTextEdit* memo : {ui_->mm_Dest, ui_->mm_Source}) {
        memo->setFont(font);
        UseEightColumnTabs(memo);
    }
    // A short text's map follows the height of its lines.
    if (changeMap_ != nullptr) ShowChangeMap();
}

void Tfrm_OutputFiles::Zoom(int steps) {
    zoom_ = steps == 0 ? 0 : zoom_ + steps;
    ApplyTextFont();
    UserSettings::Current().SetValue(kZoomKey, zoom_);
}

void Tfrm_OutputFiles::bb_SaveOutputClick() {
    QFileDialog& dialog = *frm_Main->dlg_SaveConversion;
    dialog.setWindowTitle(QStringLiteral("Save Translation..."));
    // The folder of the source file selected in the history box; the sample and the
    // prompt entry have none, and the dialog then opens where it likes.
    const QString source = frm_Main->SelectedSourceFile();
    const QString folder = FolderOf(source);
    // The source's name with ".mac" is offered; a source that has that name already (a
    // MACRO-80 source may) is offered a name beside it instead.
    const auto nameFor = [this](const QString& path) {
        const QString base = QFileInfo(path).completeBaseName();
        const QString name = base + QStringLiteral(".mac");
        return IsSourceFile(FolderOf(path) + name) ? base + QStringLiteral("-z80.mac") : name;
    };
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
        // Unless a name was chosen for this source before.
        if (dialog.property("suggestedFor").toString() != source) {
            dialog.setProperty("suggestedFor", source);
            OfferFileName(dialog, nameFor(source));
        }
    }
    std::optional<QString> path;
    // The translation never replaces its own source: the dialog asks again.
    while ((path = CurrentDialogs().ChooseFile(dialog)) && IsSourceFile(*path)) {
        QMessageBox::warning(this, dialog.windowTitle(),
                             QFileInfo(*path).fileName() +
                                 QStringLiteral("\nThis is the source file; the translation would replace it.\n"
                                                "Choose another name."));
        OfferFileName(dialog, nameFor(sourceFile_));
    }
    if (!path) return;
    OutputText.SaveToFile(path->toStdU16String());
    frm_Main->UnsavedDataFlag = false;
}

bool Tfrm_OutputFiles::IsSourceFile(const QString& path) const {
    return sourceFile_ != kInternalSource && platform::SameFile(path.toStdU16String(), sourceFile_.toStdU16String());
}

void Tfrm_OutputFiles::btn_CloseClick() { hide(); }

// Scrolling one text scrolls the other to the line paired with its first visible one
// (or by the same amount sideways), unless the user turned it off. Sideways only the
// user's own scrolling is followed: a text that scrolls itself to show its cursor far
// to the right (a hit, a long line typed) would take the other, whose lines are laid
// out otherwise, to where it shows nothing of its own.
void Tfrm_OutputFiles::FollowScroll(QPlainTextEdit* from, QPlainTextEdit* to, bool vertical) {
    QScrollBar* source = vertical ? from->verticalScrollBar() : from->horizontalScrollBar();
    QScrollBar* target = vertical ? to->verticalScrollBar() : to->horizontalScrollBar();
    const bool fromSource = from == ui_->mm_Source;
    const auto follow = [this, target, vertical, fromSource](int value) {
        if (following_ || !ScrollTogether1->isChecked()) return;
        following_ = true;
        target->setValue(!vertical ? value : fromSource ? OutputLineOf(value) : SourceLineOf(value));
        following_ = false;
    };
    if (!vertical) {
        // The bar, a wheel or a key on the bar; the position is not yet its value here.
        connect(source, &QScrollBar::actionTriggered, this, [source, follow] { follow(source->sliderPosition()); });
        return;
    }
    connect(source, &QScrollBar::valueChanged, this, follow);
    // A text that scrolls itself (keys, a search, a selection) sets its scroll bar with
    // the bar's signals blocked; it tells of the scroll in an update request instead.
    connect(from, &QPlainTextEdit::updateRequest, this, [source, follow](const QRect&, int dy) {
        if (dy != 0) follow(source->value());
    });
}

// The bytes column and the change map stand beside the translation's scroll bar; the
// column shows while Show Bytes is checked.
void Tfrm_OutputFiles::SetUpChanges() {
    NumberedTextEdit* text = ui_->mm_Dest;
    bytesColumn_ = new BytesColumn(text);
    changeMap_ = new ChangeMap(text, [this](int line) { GoToSourceLine(SourceLineOf(line), line); });
    text->AddRightColumn(bytesColumn_);
    text->AddRightColumn(changeMap_);
    ShowBytes1->setChecked(UserSettings::Current().Value(kBytesKey, false).toBool());
    bytesColumn_->setVisible(ShowBytes1->isChecked());
    connect(ShowBytes1, &QAction::toggled, this, [this](bool shown) {
        if (shown && bytesPending_) FillBytesColumn();
        bytesColumn_->setVisible(shown);
        UserSettings::Current().SetValue(kBytesKey, shown);
    });
    changeScan_ = new QTimer(this);
    changeScan_->setInterval(0);
    connect(changeScan_, &QTimer::timeout, this, [this] { ScanChanges(kLinesScannedAtOnce); });
    // An edit to either text after a run marks its changed tokens anew, once for all
    // the edits of one pass through the event loop.
    remark_ = new QTimer(this);
    remark_->setSingleShot(true);
    remark_->setInterval(0);
    connect(remark_, &QTimer::timeout, this, [this] {
        for (QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest}) ApplyMarks(memo);
    });
    for (QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest}) RemarkOnEdits(memo);
}

void Tfrm_OutputFiles::RemarkOnEdits(QPlainTextEdit* memo) {
    connect(memo->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!lineStarts_.empty()) remark_->start();
    });
}

// A run records the bytes only while the column is shown (they cost it time); turned on
// after such a run, the column gets them from the source translated again, silently,
// with the options and listings of the main window, or from the run's proof.
void Tfrm_OutputFiles::FillBytesColumn() {
    if (frm_Main == nullptr || frm_Main->Running()) return;
    bytesPending_ = false;
    // After a proof, the column shows the bytes the two programs placed.
    if (const assembly::ProofResult* proof = frm_Main->Proof()) {
        bytesColumn_->SetStatements(assembly::ProofStatementBytes(*proof));
        return;
    }
    LineList output, errors;
    SilentHost host;
    Translator translator({SourceText, output, frm_Main->SourceListing, frm_Main->DestinationListing, errors},
                          frm_Main->Options, host);
    translator.SetErrorEntries(false);
    std::vector<StatementBytes> statements;
    translator.RecordStatementBytes(&statements);
    translator.TranslateSource();
    bytesColumn_->SetStatements(std::move(statements));
}

QString Tfrm_OutputFiles::TranslationOf(int line) const {
    const QTextDocument* document = ui_->mm_Dest->document();
    const int end = line + 1 < static_cast<int>(lineStarts_.size()) ? OutputLineOf(line + 1) : OutputLineOf(line) + 1;
    QString text;
    for (int block = OutputLineOf(line); block < end; ++block)
        text += document->findBlockByNumber(block).text() + QLatin1Char('\n');
    return text;
}

namespace {
// What tells a changed token's mark from the others.
constexpr int kChangedToken = QTextFormat::UserProperty + 1;
}  // namespace

bool Tfrm_OutputFiles::IsChangeMark(const QTextEdit::ExtraSelection& mark) {
    return mark.format.boolProperty(kChangedToken);
}

// Worked out for the lines in view only, from the texts as they are now: a long
// translation costs no more to draw than a short one, and edits show at once.
QList<QTextEdit::ExtraSelection> Tfrm_OutputFiles::ChangeMarks(QPlainTextEdit* pane) const {
    QList<QTextEdit::ExtraSelection> marks;
    if (lineStarts_.empty()) return marks;
    QTextCharFormat changed;
    changed.setForeground(ReadableOn(IsDarkPalette(palette()) ? QColor(255, 170, 90) : QColor(170, 60, 0),
                                     pane->palette().color(QPalette::Base)));
    changed.setFontWeight(QFont::Bold);
    changed.setProperty(kChangedToken, true);
    const bool translation = pane == ui_->mm_Dest;
    const QTextDocument* other = (translation ? ui_->mm_Source : ui_->mm_Dest)->document();
    static_cast<NumberedTextEdit*>(pane)->ForEachVisibleBlock([&](const QTextBlock& block, int, int) {
        const int number = block.blockNumber();
        const QString text = block.text();
        const TokenChanges changes = translation
                                         ? ChangedTokens(other->findBlockByNumber(SourceLineOf(number)).text(), text)
                                         : ChangedTokens(text, TranslationOf(number));
        for (const TokenSpan& span : translation ? changes.translation : changes.source) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + span.from);
            cursor.setPosition(block.position() + span.from + span.length, QTextCursor::KeepAnchor);
            marks.append({cursor, changed});
        }
    });
    return marks;
}

const std::vector<int>& Tfrm_OutputFiles::ChangedLines() {
    ScanChanges(std::numeric_limits<int>::max());
    return changedLines_;
}

void Tfrm_OutputFiles::ScanChanges(int lines) {
    if (!changeScan_->isActive()) return;
    const int end =
        static_cast<int>(std::min<long long>(OutputText.Count(), static_cast<long long>(scannedTo_) + lines));
    std::u16string source, translation;
    for (; scannedTo_ < end; ++scannedTo_) {
        SourceText.Strings(SourceLineOf(scannedTo_), source);
        OutputText.Strings(scannedTo_, translation);
        if (ChangesTokens(QStringView(source), QStringView(translation))) changedLines_.push_back(scannedTo_);
    }
    if (scannedTo_ < OutputText.Count()) return;
    changeScan_->stop();
    ShowChangeMap();
}

void Tfrm_OutputFiles::ShowChangeMap() {
    std::vector<ChangeMap::Mark> marks;
    marks.reserve(changedLines_.size() + flagged_.size());
    for (const int line : changedLines_) marks.push_back({line, ChangeMap::Kind::Changed});
    for (const Flag& flag : flagged_)
        marks.push_back({flag.outputLine, flag.unverified ? ChangeMap::Kind::Unverified : ChangeMap::Kind::Flagged});
    changeMap_->SetMarks(std::move(marks), OutputText.Count(), ui_->mm_Dest->fontMetrics().lineSpacing());
}

bool Tfrm_OutputFiles::GoToChange(int step) {
    const std::vector<int>& lines = ChangedLines();
    if (lines.empty()) return false;
    // A stretch starts at a changed line whose line before is not changed.
    const auto starts = [&lines](std::size_t index) { return index == 0 || lines[index - 1] != lines[index] - 1; };
    const int current = ui_->mm_Dest->textCursor().blockNumber();
    std::size_t index = 0;
    if (step > 0) {
        index = static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), current) - lines.begin());
        while (index < lines.size() && !starts(index)) ++index;
        if (index == lines.size()) index = 0;
    } else {
        index = static_cast<std::size_t>(std::lower_bound(lines.begin(), lines.end(), current) - lines.begin());
        do {
            index = index == 0 ? lines.size() - 1 : index - 1;
        } while (!starts(index));
    }
    GoToSourceLine(SourceLineOf(lines[index]), lines[index]);
    return true;
}

void Tfrm_OutputFiles::SetUpFinding() {
    FindBar* bar = ui_->pn_FindBar;
    bar->SetBusy([] { return frm_Main != nullptr && frm_Main->Running(); });
    connect(bar, &FindBar::HitsChanged, this, &Tfrm_OutputFiles::ApplyMarks);
    // Ctrl and the wheel zoom both texts, as in editors and browsers; the marks follow
    // what is in view.
    for (QPlainTextEdit* memo : {ui_->mm_Source, ui_->mm_Dest}) {
        memo->viewport()->installEventFilter(this);
        connect(memo, &QPlainTextEdit::updateRequest, this, [this, memo](const QRect&, int dy) {
            if (dy != 0) ApplyMarks(memo);
        });
    }
}

QPlainTextEdit* Tfrm_OutputFiles::FocusedText() const {
    return ui_->mm_Dest->hasFocus() ? ui_->mm_Dest : ui_->mm_Source;
}

void Tfrm_OutputFiles::ApplyMarks(QPlainTextEdit* pane) {
    const QTextBlock first = pane->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last = pane->cursorForPosition(QPoint(0, pane->viewport()->height() - 1)).block();
    const int from = first.position();
    const int to = last.position() + last.length();
    QList<QTextEdit::ExtraSelection> marks;
    if (pane == ui_->mm_Dest) {
        QTextCharFormat flagged, unverified;
        flagged.setBackground(FlaggedLineColour(palette()));
        flagged.setProperty(QTextFormat::FullWidthSelection, true);
        unverified.setBackground(UnverifiedLineColour(palette()));
        unverified.setProperty(QTextFormat::FullWidthSelection, true);
        // The flagged lines in view.
        const auto begin = std::lower_bound(flagged_.begin(), flagged_.end(), first.blockNumber(),
                                            [](const Flag& flag, int line) { return flag.outputLine < line; });
        for (auto flag = begin; flag != flagged_.end() && flag->outputLine <= last.blockNumber(); ++flag) {
            const QTextBlock block = pane->document()->findBlockByNumber(flag->outputLine);
            if (block.isValid()) marks.append({QTextCursor(block), flag->unverified ? unverified : flagged});
        }
    }
    marks += ChangeMarks(pane);
    if (pane == ui_->pn_FindBar->Pane()) marks += ui_->pn_FindBar->HitMarks(from, to);
    pane->setExtraSelections(marks);
}

void Tfrm_OutputFiles::ForgetRunResults() {
    lineStarts_.clear();
    flagged_.clear();
    changedLines_.clear();
    changeScan_->stop();
    bytesPending_ = false;
    bytesColumn_->SetStatements({});
    changeMap_->SetMarks({}, 0, 1);
    ApplyMarks(ui_->mm_Source);
    ShowProblem({});
    // The run writes the translation anew, into a fresh document: one that held the
    // marks of an earlier run takes each added line more slowly.
    ui_->mm_Dest->RenewDocument();
    RemarkOnEdits(ui_->mm_Dest);
    if (ui_->pn_FindBar->Pane() == ui_->mm_Dest) ui_->pn_FindBar->DocumentReplaced();
    ApplyMarks(ui_->mm_Dest);
}

void Tfrm_OutputFiles::GoToLineClick() {
    const int last = std::max(0, SourceText.Count() - 1);
    const QPlainTextEdit* text = FocusedText();
    const int block = text->textCursor().blockNumber();
    const int current = text == ui_->mm_Dest ? SourceLineOf(block) : block;
    bool chosen = false;
    const int line =
        QInputDialog::getInt(this, QStringLiteral("Go to Line"),
                             QStringLiteral("Source line (0 to %1, as numbered beside the texts):").arg(last),
                             std::clamp(current, 0, last), 0, last, 1, &chosen);
    if (chosen) GoToSourceLine(line);
}

void Tfrm_OutputFiles::ShowRunResults(std::vector<int> lineStarts, const std::vector<EntryPlace>& entries,
                                      std::vector<StatementBytes> statements) {
    lineStarts_ = std::move(lineStarts);
    flagged_.clear();
    for (const EntryPlace& entry : entries)
        if (entry.kind != EntryKind::Note)
            flagged_.push_back({entry.outputLine, entry.kind == EntryKind::NotVerified});
    // A line with an error and a line not verified as well is flagged as an error.
    std::sort(flagged_.begin(), flagged_.end(), [](const Flag& a, const Flag& b) {
        return a.outputLine != b.outputLine ? a.outputLine < b.outputLine : !a.unverified && b.unverified;
    });
    flagged_.erase(std::unique(flagged_.begin(), flagged_.end(),
                               [](const Flag& a, const Flag& b) { return a.outputLine == b.outputLine; }),
                   flagged_.end());
    // The lines the translation changed, from the lists the run wrote, a stretch at a
    // time, so that the window answers meanwhile; the map shows the flags at once.
    changedLines_.clear();
    scannedTo_ = 0;
    ShowChangeMap();
    changeScan_->start();
    bytesPending_ = statements.empty() && !ShowBytes1->isChecked();
    bytesColumn_->SetStatements(std::move(statements));
    if (ui_->pn_FindBar->isVisible()) ui_->pn_FindBar->RefreshSoon();
    ApplyMarks(ui_->mm_Source);
    ApplyMarks(ui_->mm_Dest);
}

int Tfrm_OutputFiles::OutputLineOf(int sourceLine) const {
    if (sourceLine < 0 || sourceLine >= static_cast<int>(lineStarts_.size())) return sourceLine;
    return lineStarts_[static_cast<std::size_t>(sourceLine)];
}

int Tfrm_OutputFiles::SourceLineOf(int outputLine) const {
    if (lineStarts_.empty() || outputLine < 0) return outputLine;
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), outputLine);
    return static_cast<int>(after - lineStarts_.begin()) - 1;
}

void Tfrm_OutputFiles::GoToSourceLine(int line, int outputLine) {
    show();
    raise();
    activateWindow();
    const auto select = [](QPlainTextEdit* text, int block) {
        QTextCursor cursor(text->document()->findBlockByNumber(block));
        if (cursor.isNull()) return;
        // Selected from its end back to its start, so that the start is what stays in view.
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        text->centerCursor();
    };
    // The focus goes first: a text that loses it drops its selection.
    ui_->mm_Source->setFocus();
    following_ = true;  // each text is placed on its own
    select(ui_->mm_Source, line);
    select(ui_->mm_Dest, outputLine >= 0 && SourceLineOf(outputLine) == line ? outputLine : OutputLineOf(line));
    following_ = false;
}

bool Tfrm_OutputFiles::GoToProblem(int step) {
    if (flagged_.empty()) return false;
    // Where the reader is: on the translation line selected beside the source's
    // current line, or else at that source line, before its lines for a step back
    // and after them for a step on.
    const int source = ui_->mm_Source->textCursor().blockNumber();
    int current = ui_->mm_Dest->textCursor().blockNumber();
    if (SourceLineOf(current) != source) {
        const bool last = source + 1 < static_cast<int>(lineStarts_.size());
        current = step > 0 ? (last ? OutputLineOf(source + 1) : OutputLineOf(source) + 1) - 1 : OutputLineOf(source);
    }
    const auto byLine = [](const Flag& flag, int line) { return flag.outputLine < line; };
    int outputLine = 0;
    if (step > 0) {
        const auto next = std::lower_bound(flagged_.begin(), flagged_.end(), current + 1, byLine);
        outputLine = next != flagged_.end() ? next->outputLine : flagged_.front().outputLine;
    } else {
        const auto next = std::lower_bound(flagged_.begin(), flagged_.end(), current, byLine);
        outputLine = next != flagged_.begin() ? std::prev(next)->outputLine : flagged_.back().outputLine;
    }
    const int line = SourceLineOf(outputLine);
    GoToSourceLine(line, outputLine);
    // Which problem this is, and what the error list says of it: the entry that points
    // at this line of the translation, or for a list the user has edited, the first that
    // names its source line.
    QString entry = QStringLiteral("line %1").arg(line);
    const LineList& errors = dlg_ErrorList->ErrorList;
    const std::vector<EntryPlace>& places = dlg_ErrorList->EntryPlaces;
    const bool placed = places.size() == static_cast<std::size_t>(errors.Count());
    for (int index = 0; index < errors.Count(); ++index) {
        QString text = QString::fromStdU16String(errors.Strings(index));
        const EntryPlace* place = placed ? &places[static_cast<std::size_t>(index)] : nullptr;
        if (place ? place->kind == EntryKind::Note || place->outputLine != outputLine
                  : Tdlg_ErrorList::LineOfEntry(text) != line)
            continue;
        entry = std::move(text);
        break;
    }
    const auto number = std::lower_bound(flagged_.begin(), flagged_.end(), outputLine, byLine) - flagged_.begin() + 1;
    ShowProblem(QStringLiteral("Problem %1 of %2: %3").arg(number).arg(flagged_.size()).arg(entry));
    return true;
}

void Tfrm_OutputFiles::ShowProblem(const QString& text) {
    QLabel* label = ui_->lbl_Problem;
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width() - label->indent()));
    if (text.isEmpty() || frm_Main == nullptr) return;
    const QLabel* status = frm_Main->ui()->lbl_Status;
    frm_Main->SetStatusLine(text, status->palette().color(QPalette::WindowText));
}

void Tfrm_OutputFiles::EnableSaveOutput(bool enabled) { ui_->bb_SaveOutput->setEnabled(enabled); }

}  // namespace mnemora
