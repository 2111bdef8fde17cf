/*
 * Turns a list of marks into a strip of coloured bars, and a click on it back into a line number.
 * SetMarks sorts and stores the marks with the size of the text, and asks for a repaint. Painting
 * and clicking both go through Scale, which reads the strip's height afresh, so they agree to
 * within rounding after a resize too.
 */
#include "ui/ChangeMap.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/Colours.h"

namespace mnemora {

ChangeMap::ChangeMap(QWidget* parent, std::function<void(int line)> goTo) : QWidget(parent), goTo_(std::move(goTo)) {
    setObjectName(QStringLiteral("pn_ChangeMap"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Changed lines and problems of the whole translation; click to go there"));
}

// paintEvent compares a mark just with the one drawn before it, so it relies on this order to
// bring marks of one kind and height together.
void ChangeMap::SetMarks(std::vector<Mark> marks, int lines, int lineHeight) {
    // Flags are drawn over the changes of the same height.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.kind != b.kind ? a.kind < b.kind : a.line < b.line; });
    marks_ = std::move(marks);
    lines_ = lines;
    lineHeight_ = std::max(1, lineHeight);
    update();
}

double ChangeMap::Scale() const {
    // With 1000 lines on 500 pixels a line gets 0.5 pixel; 20 lines of 16 pixels there keep 16, as
    // 25 would pull the marks away from their lines.
    return lines_ <= 0 ? 1.0 : std::min<double>(lineHeight_, static_cast<double>(height()) / lines_);
}

int ChangeMap::LineAt(int y) const {
    if (lines_ <= 0 || height() <= 0) return 0;
    // A click below a short text gives its last line: at 16 pixels a line, y = 400 is 25, which
    // becomes 19 in a text of 20 lines.
    return std::clamp(static_cast<int>(y / Scale()), 0, lines_ - 1);
}

int ChangeMap::HeightOf(int line) const { return static_cast<int>(line * Scale()); }

// One mark per height of the strip: a long text's marks of one height are drawn once.
void ChangeMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& palette = this->palette();
    painter.fillRect(rect(), palette.color(QPalette::Window));
    const QColor base = palette.color(QPalette::Base);
    const QColor changed = ReadableOn(QColor(70, 110, 200), base);
    const QColor unverified = ReadableOn(QColor(0, 140, 120), base);
    const QColor flagged = ReadableOn(QColor(220, 30, 30), base);
    // Scale may be a fraction of a pixel, which would round to an invisible bar of no height.
    const int tall = std::max(2, static_cast<int>(Scale()));
    int drawn = -1;
    Kind drawnKind = Kind::Changed;
    for (const Mark& mark : marks_) {
        const int y = HeightOf(mark.line);
        if (y == drawn && mark.kind == drawnKind) continue;
        drawn = y;
        drawnKind = mark.kind;
        const QColor& colour = mark.kind == Kind::Flagged      ? flagged
                               : mark.kind == Kind::Unverified ? unverified
                                                               : changed;
        // Changes take the inner half, problems the whole width.
        if (mark.kind == Kind::Changed)
            painter.fillRect(width() / 4, y, width() / 2, tall, colour);
        else
            painter.fillRect(0, y, width(), std::max(tall, 3), colour);
    }
}

void ChangeMap::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && lines_ > 0 && goTo_) goTo_(LineAt(event->position().toPoint().y()));
}

}  // namespace mnemora
