#include "ui/MnemoraErrorList.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QScreen>
#include <QTimer>

#include "ui/Colours.h"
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

// Centred in the screen's work area the first time, afterwards where it was left.
void Tdlg_ErrorList::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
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

}  // namespace mnemora
