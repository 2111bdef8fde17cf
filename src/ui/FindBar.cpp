#include "ui/FindBar.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "ui/Colours.h"
#include "ui_FindBar.h"

namespace mnemora {

FindBar::FindBar(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::FindBar>()) {
    ui_->setupUi(this);
    hide();
    ui_->edt_Find->installEventFilter(this);
    connect(ui_->edt_Find, &QLineEdit::textEdited, this, [this] {
        Refresh();
        FindFromCursor();
    });
    connect(ui_->edt_Find, &QLineEdit::returnPressed, this, [this] { FindAgain(1); });
    connect(ui_->bb_FindNext, &QToolButton::clicked, this, [this] { FindAgain(1); });
    connect(ui_->bb_FindPrevious, &QToolButton::clicked, this, [this] { FindAgain(-1); });
    connect(ui_->bb_CloseFind, &QToolButton::clicked, this, &FindBar::Close);
    // A text that changes (typed into, translated anew) is searched again once it settles.
    textSettles_.setSingleShot(true);
    textSettles_.setInterval(300);
    connect(&textSettles_, &QTimer::timeout, this, [this] {
        if (busy_ && busy_()) return;
        Refresh();
    });
}

FindBar::~FindBar() = default;

QString FindBar::Word() const { return ui_->edt_Find->text(); }

void FindBar::OpenFor(QPlainTextEdit* pane) {
    if (pane_ != pane) {
        if (pane_ != nullptr) {
            disconnect(pane_->document(), nullptr, this, nullptr);
            marks_.clear();
            emit HitsChanged(pane_);
        }
        pane_ = pane;
        connect(pane_->document(), &QTextDocument::contentsChanged, this, [this] {
            if (isVisible()) textSettles_.start();
        });
    }
    const QString selected = pane->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) ui_->edt_Find->setText(selected);
    show();
    ui_->edt_Find->setFocus();
    ui_->edt_Find->selectAll();
    Refresh();
}

void FindBar::Close() {
    hide();
    marks_.clear();
    if (pane_ == nullptr) return;
    emit HitsChanged(pane_);
    pane_->setFocus();
}

void FindBar::Refresh() {
    hits_.clear();
    moreHits_ = false;
    marks_.clear();
    const QString word = Word();
    if (pane_ != nullptr && isVisible() && !word.isEmpty()) {
        QTextCharFormat found;
        found.setBackground(FoundTextColour(pane_->palette()));
        const QTextDocument* document = pane_->document();
        for (QTextBlock block = document->begin(); block.isValid() && !moreHits_; block = block.next()) {
            const QString text = block.text();
            for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive)) {
                if (static_cast<int>(hits_.size()) == kMostMarked) {
                    moreHits_ = true;
                    break;
                }
                const int start = block.position() + static_cast<int>(at);
                hits_.push_back(start);
                QTextCursor hit(pane_->document());
                hit.setPosition(start);
                hit.setPosition(start + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
                marks_.append({hit, found});
            }
        }
    }
    ShowCount();
    if (pane_ != nullptr) emit HitsChanged(pane_);
}

// As the word is typed, the first hit from where the pane's selection starts.
void FindBar::FindFromCursor() {
    if (pane_ == nullptr) return;
    QTextCursor from = pane_->textCursor();
    from.setPosition(from.selectionStart());
    pane_->setTextCursor(from);
    FindAgain(1);
}

bool FindBar::FindAgain(int step) {
    const QString word = Word();
    if (pane_ == nullptr || word.isEmpty()) return false;
    const QTextDocument* document = pane_->document();
    const QTextCursor current = pane_->textCursor();
    const QTextDocument::FindFlags flags = step < 0 ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    const int from = step < 0 ? current.selectionStart() : current.selectionEnd();
    QTextCursor hit = document->find(word, from, flags);
    if (hit.isNull()) hit = document->find(word, step < 0 ? document->characterCount() : 0, flags);
    if (hit.isNull()) {
        ShowCount();
        return false;
    }
    pane_->setTextCursor(hit);
    ShowCount();
    return true;
}

void FindBar::ShowCount() {
    QLabel* count = ui_->lbl_FindCount;
    if (Word().isEmpty() || pane_ == nullptr) {
        count->clear();
        return;
    }
    if (hits_.empty()) {
        count->setText(QStringLiteral("No hits"));
        return;
    }
    const QString total = moreHits_ ? QLocale().toString(kMostMarked) + QLatin1Char('+') : QLocale().toString(static_cast<qlonglong>(hits_.size()));
    const int start = pane_->textCursor().selectionStart();
    const auto at = std::lower_bound(hits_.begin(), hits_.end(), start);
    if (pane_->textCursor().hasSelection() && at != hits_.end() && *at == start)
        count->setText(QStringLiteral("%1 of %2").arg(at - hits_.begin() + 1).arg(total));
    else
        count->setText(QStringLiteral("%1 hits").arg(total));
}

// Esc closes the bar before the window sees it; Shift+Enter finds backwards.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->edt_Find && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape || (enter && key->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (enter) FindAgain(-1);
                else Close();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mnemora
