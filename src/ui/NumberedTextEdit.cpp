#include "ui/NumberedTextEdit.h"

#include <QPainter>
#include <QTextBlock>
#include <algorithm>

namespace mnemora {

class NumberedTextEdit::Gutter : public QWidget {
public:
    explicit Gutter(NumberedTextEdit* edit) : QWidget(edit), edit_(edit) { setObjectName(QStringLiteral("gutter")); }
    QSize sizeHint() const override { return {edit_->GutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { edit_->PaintGutter(event); }

private:
    NumberedTextEdit* edit_;
};

NumberedTextEdit::NumberedTextEdit(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, &NumberedTextEdit::UpdateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &NumberedTextEdit::UpdateGutter);
    UpdateGutterWidth();
}

void NumberedTextEdit::SetLineLabels(std::function<QString(int block)> labels) {
    labels_ = std::move(labels);
    UpdateGutterWidth();
    gutter_->update();
}

QString NumberedTextEdit::LineLabel(int block) const { return labels_ ? labels_(block) : QString::number(block); }

// Room for the widest number the pane can show, and a little air.
int NumberedTextEdit::GutterWidth() const {
    int digits = 1;
    for (int largest = std::max({1, blockCount(), reservedLines_}); largest >= 10; largest /= 10) ++digits;
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 1);
}

void NumberedTextEdit::ReserveLines(int lines) {
    reservedLines_ = lines;
    UpdateGutterWidth();
}

void NumberedTextEdit::UpdateGutterWidth() { setViewportMargins(GutterWidth(), 0, 0, 0); }

void NumberedTextEdit::UpdateGutter(const QRect& rect, int dy) {
    if (dy != 0)
        gutter_->scroll(0, dy);
    else
        gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void NumberedTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect inside = contentsRect();
    gutter_->setGeometry(inside.left(), inside.top(), GutterWidth(), inside.height());
}

void NumberedTextEdit::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        gutter_->setFont(font());
        UpdateGutterWidth();
    }
}

// The numbers stand right-aligned in the window colour's shade, so that they read in
// light and dark palettes alike and do not compete with the text.
void NumberedTextEdit::PaintGutter(QPaintEvent* event) {
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int right = gutter_->width() - fontMetrics().horizontalAdvance(QLatin1Char('9')) / 2;
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, right, fontMetrics().height(), Qt::AlignRight, LineLabel(block.blockNumber()));
        block = block.next();
        top = bottom;
    }
}

}  // namespace mnemora
