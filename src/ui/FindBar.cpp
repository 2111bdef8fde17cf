/*
 * Runs two searches over one pane. A scan walks the document block by block in short slices and
 * fills hits_, which feeds the count and the marks; FindAgain asks the document itself for the
 * next hit and selects it, so it works before the scan is done. StartScan sets the scan up,
 * ScanSome carries it on through the scanOn_ timer, and StopScan drops its place in the text.
 * Edits stop a scan and start textSettles_, which begins a new one. HitsChanged tells the pane's
 * owner to fetch the marks again.
 */
#include "ui/FindBar.h"

#include <QElapsedTimer>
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
        // The timeout is dropped here, not put off, so the hits stay as they are until something
        // else calls Refresh.
        if (busy_ && busy_()) return;
        Refresh();
    });
    scanOn_.setSingleShot(true);
    // An interval of zero fires on a later turn of the event loop, which lets input and painting
    // in between two slices.
    scanOn_.setInterval(0);
    connect(&scanOn_, &QTimer::timeout, this, &FindBar::ScanSome);
}

FindBar::~FindBar() = default;

QString FindBar::Word() const { return ui_->edt_Find->text(); }

void FindBar::OpenFor(QPlainTextEdit* pane) {
    if (pane_ != pane) {
        if (pane_ != nullptr) {
            // The old pane's edits must no longer restart the search. The signal goes out while
            // pane_ still names the old pane, so that its marks are taken away.
            disconnect(pane_->document(), nullptr, this, nullptr);
            hits_.clear();
            emit HitsChanged(pane_);
        }
        pane_ = pane;
        FollowEdits();
    }
    const QString selected = pane->textCursor().selectedText();
    // selectedText gives line breaks as paragraph separators. setText does not emit textEdited, so
    // the pane's cursor stays put; the Refresh below does the search.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) ui_->edt_Find->setText(selected);
    // The bar must be shown before Refresh, because StartScan finds nothing to do while it is
    // hidden.
    show();
    ui_->edt_Find->setFocus();
    ui_->edt_Find->selectAll();
    Refresh();
}

void FindBar::Close() {
    // Hidden first: HitMarks returns no marks for a hidden bar when the signal makes the owner
    // ask.
    hide();
    StopScan();
    hits_.clear();
    if (pane_ == nullptr) return;
    emit HitsChanged(pane_);
    pane_->setFocus();
}

void FindBar::Refresh() {
    if (StartScan()) ScanSome();
}

void FindBar::RefreshSoon() {
    if (!StartScan()) return;
    ui_->lbl_FindCount->setText(QStringLiteral("Finding..."));
    scanOn_.start();
}

// Forgets the hits and sets the scan at the pane's first block; whether there is
// anything to find (otherwise the count and the marks show that there is none).
bool FindBar::StartScan() {
    StopScan();
    hits_.clear();
    moreHits_ = false;
    if (pane_ != nullptr && isVisible() && !Word().isEmpty()) {
        scanAt_ = pane_->document()->begin();
        return true;
    }
    ShowCount();
    if (pane_ != nullptr) emit HitsChanged(pane_);
    return false;
}

// Searches blocks for a few milliseconds, then lets the window go on; the hits found
// so far are marked at once.
void FindBar::ScanSome() {
    constexpr qint64 kSliceNs = 8'000'000;
    const QString word = Word();
    QElapsedTimer slice;
    slice.start();
    for (int blocks = 0; scanAt_.isValid() && !moreHits_; scanAt_ = scanAt_.next(), ++blocks) {
        // The clock is read once in 256 blocks to keep its cost low. Leaving by this break skips
        // the step to the next block, so scanAt_ stays on the one not yet searched.
        if ((blocks & 255) == 255 && slice.nsecsElapsed() > kSliceNs) break;
        const QString text = scanAt_.text();
        // The search goes on after the end of each hit, so hits do not overlap: "aa" in "aaaa" is
        // found at 0 and 2. An empty word would never advance; StartScan turns it away.
        for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive)) {
            // Tested before the hit is stored, so the "+" appears from the hit after the limit on,
            // not at exactly kMostCounted.
            if (static_cast<int>(hits_.size()) == kMostCounted) {
                moreHits_ = true;
                break;
            }
            hits_.push_back(scanAt_.position() + static_cast<int>(at));
        }
    }
    if (scanAt_.isValid() && !moreHits_) {
        ui_->lbl_FindCount->setText(QStringLiteral("Finding..."));
        scanOn_.start();
    } else {
        scanAt_ = QTextBlock();
        ShowCount();
    }
    emit HitsChanged(pane_);
}

void FindBar::StopScan() {
    scanOn_.stop();
    scanAt_ = QTextBlock();
}

void FindBar::Forget() {
    StopScan();
    hits_.clear();
    moreHits_ = false;
    if (pane_ != nullptr) emit HitsChanged(pane_);
}

void FindBar::DocumentReplaced() {
    FollowEdits();
    Forget();
}

void FindBar::FollowEdits() {
    // An edit can remove the block that scanAt_ stands on, so the scan stops at once. Each further
    // edit starts the 300 ms anew, and a hidden bar waits for OpenFor to search.
    connect(pane_->document(), &QTextDocument::contentsChanged, this, [this] {
        StopScan();
        if (isVisible()) textSettles_.start();
    });
}

QList<QTextEdit::ExtraSelection> FindBar::HitMarks(int from, int to) const {
    QList<QTextEdit::ExtraSelection> marks;
    if (pane_ == nullptr || !isVisible()) return marks;
    QTextCharFormat found;
    found.setBackground(FoundTextColour(pane_->palette()));
    const int length = static_cast<int>(Word().size());
    // The binary search needs hits_ in ascending order, which the scan gives by walking forwards.
    // A hit at `to` itself is left out.
    for (auto hit = std::lower_bound(hits_.begin(), hits_.end(), from); hit != hits_.end() && *hit < to; ++hit) {
        QTextCursor cursor(pane_->document());
        cursor.setPosition(*hit);
        cursor.setPosition(*hit + length, QTextCursor::KeepAnchor);
        marks.append({cursor, found});
    }
    return marks;
}

// As the word is typed, the first hit from where the pane's selection starts.
void FindBar::FindFromCursor() {
    if (pane_ == nullptr) return;
    QTextCursor from = pane_->textCursor();
    // Going back to the start of the selection lets a growing word keep its hit: after "ab" is
    // selected, typing "c" finds "abc" at the same place instead of skipping to a later one.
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
    // Starting from the far side of the selection in the direction of the search keeps the current
    // hit from being found again at once. It can still come back through the wrap below when it is
    // the sole one.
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
    const QString total =
        QLocale().toString(static_cast<qlonglong>(hits_.size())) + (moreHits_ ? QStringLiteral("+") : QString());
    const int start = pane_->textCursor().selectionStart();
    // With hits at 4, 10 and 20 and a selection starting at 10, this shows "2 of 3"; a selection
    // that starts at no counted hit gets the total alone.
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
        // Accepting the ShortcutOverride makes Qt send the key here as a KeyPress instead of
        // triggering a window shortcut. The action waits for that KeyPress, or it would run twice.
        // Swallowing Shift+Enter also keeps returnPressed from searching forwards.
        if (key->key() == Qt::Key_Escape || (enter && key->modifiers() & Qt::ShiftModifier)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (enter)
                    FindAgain(-1);
                else
                    Close();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mnemora
