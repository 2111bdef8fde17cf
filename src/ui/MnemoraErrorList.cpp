#include "ui/MnemoraErrorList.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <vector>

#include "ui/Colours.h"
#include "ui/MnemoraDisplay.h"
#include "ui/ProgramWindows.h"
#include "ui/TextPanes.h"
#include "ui_MnemoraErrorList.h"

namespace mnemora {

Tdlg_ErrorList::Tdlg_ErrorList(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui::Tdlg_ErrorList>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    AdaptColoursToPalette(this);
    UseEightColumnTabs(ui_->mm_ErrorList);
    LetTabMoveFocus(ui_->mm_ErrorList);
    ErrorList.SetText(u"Memo1");
    ErrorView = new MemoBinding(ui_->mm_ErrorList, ErrorList, this);
    ui_->mm_ErrorList->viewport()->installEventFilter(this);
    ui_->mm_ErrorList->installEventFilter(this);
    connect(ui_->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->bb_TranslateExtended, &QPushButton::clicked, this, [this] {
        ExtendedSyntaxChosen = true;
        accept();
    });
    listPlace_ = ui_->mm_ErrorList->geometry();
}

void Tdlg_ErrorList::ShowExtendedSyntaxHint(const QString& text) {
    QWidget* hint = ui_->pn_ExtendedSyntaxHint;
    ui_->lbl_ExtendedSyntaxHint->setText(text);
    hint->setVisible(!text.isEmpty());
    // The entries give up the top of their frame while the hint is shown.
    const int top = text.isEmpty() ? 0 : hint->geometry().bottom() + 1 - listPlace_.top();
    ui_->mm_ErrorList->setGeometry(listPlace_.adjusted(0, top, 0, 0));
}

Tdlg_ErrorList::~Tdlg_ErrorList() = default;

// The list is modal: minimised, it would hide with the program behind it and leave
// the program waiting for it. It offers no minimise button, and a window manager
// that minimises it all the same finds it back at once, with its owner.
void Tdlg_ErrorList::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
    QTimer::singleShot(0, this, [this] {
        if (QWidget* owner = parentWidget(); owner != nullptr && owner->isMinimized()) owner->showNormal();
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
    });
}

int Tdlg_ErrorList::LineOfEntry(const QString& entry) {
    static const QRegularExpression kLine(QStringLiteral(" at line +(\\d+) : "));
    const QRegularExpressionMatch match = kLine.match(entry);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A double click on an entry that names a line, or Enter on it, closes the list and
// shows that line.
bool Tdlg_ErrorList::eventFilter(QObject* watched, QEvent* event) {
    QPlainTextEdit* list = ui_->mm_ErrorList;
    QTextCursor entry;
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        entry = list->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) entry = list->textCursor();
    }
    if (!entry.isNull()) {
        if (const int line = LineOfEntry(entry.block().text()); line >= 0) {
            ChosenLine = line;
            // An entry the user has moved or edited into another line's still leads to
            // its line, if not to its statement.
            const auto index = static_cast<std::size_t>(entry.blockNumber());
            ChosenOutputLine =
                index < EntryPlaces.size() && EntryPlaces[index].line == line ? EntryPlaces[index].outputLine : -1;
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The first time beside the texts, afterwards where it was left.
void Tdlg_ErrorList::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        PlaceBesideTexts();
    }
    SelectCurrentEntry();
    // The entries take the keys when they lead to lines: the cursor stays on the entry
    // chosen last, so the next one is a key away. OK stays the default button.
    QPlainTextEdit* list = ui_->mm_ErrorList;
    if (LineOfEntry(list->document()->firstBlock().text()) >= 0)
        list->setFocus();
    else
        ui_->OKBtn->setFocus();
    ChosenLine = -1;
    ChosenOutputLine = -1;
    ExtendedSyntaxChosen = false;
    QDialog::showEvent(event);
}

// Centred in the screen's work area, unless a place beside the texts' window covers less
// of it; a screen with room beside the texts keeps them in view whole.
void Tdlg_ErrorList::PlaceBesideTexts() {
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameMargins(this, owner);
    const QSize outside = size().grownBy(frame);
    QRect centred(QPoint(), outside);
    centred.moveCenter(room.center());
    std::vector<QPoint> places = {centred.topLeft()};
    QRect texts;
    if (frm_OutputFiles != nullptr && frm_OutputFiles->isVisible()) {
        texts = frm_OutputFiles->frameGeometry();
        places.insert(places.end(), {QPoint(texts.left() - outside.width(), texts.top()),
                                     QPoint(texts.right() + 1, texts.top()),
                                     QPoint(texts.left(), texts.top() - outside.height()),
                                     QPoint(texts.left(), texts.bottom() + 1)});
    }
    QPoint best;
    qint64 least = std::numeric_limits<qint64>::max();
    for (QPoint place : places) {
        // A list larger than the screen keeps its top left corner on it.
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - outside.width())));
        place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outside.height())));
        const QRect covered = QRect(place, outside) & texts;
        const qint64 area = covered.isEmpty() ? 0 : qint64{covered.width()} * covered.height();
        if (area < least) {
            least = area;
            best = place;
        }
    }
    MoveFrameTo(this, best, frame);
}

void Tdlg_ErrorList::SelectCurrentEntry() {
    if (CurrentLine < 0) return;
    QPlainTextEdit* list = ui_->mm_ErrorList;
    QTextBlock entry;
    for (QTextBlock block = list->document()->firstBlock(); block.isValid(); block = block.next()) {
        const int line = LineOfEntry(block.text());
        if (line < 0) continue;
        entry = block;
        if (line >= CurrentLine) break;
    }
    if (!entry.isValid()) return;
    // Selected from its end back to its start, so that the start is what stays in view.
    QTextCursor cursor(entry);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    list->setTextCursor(cursor);
    list->centerCursor();
}

}  // namespace mnemora
