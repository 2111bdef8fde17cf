// A narrow strip beside a text's scroll bar that shows the whole text at once: a mark
// at the height of each line the translation changed, and stronger ones for the lines
// the run flagged; a click goes to the line under it.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace mnemora {

class ChangeMap : public QWidget {
public:
    enum class Kind { Changed, Unverified, Flagged };
    struct Mark {
        int line = 0;
        Kind kind = Kind::Changed;
    };

    // `goTo` is called with the line under a click.
    ChangeMap(QWidget* parent, std::function<void(int line)> goTo);

    // The marks of a text of `lines` lines, in any order. A text shorter than the strip
    // is drawn at the height of its lines, `lineHeight` each, so that its marks stand
    // beside their lines.
    void SetMarks(std::vector<Mark> marks, int lines, int lineHeight);
    const std::vector<Mark>& Marks() const { return marks_; }
    // The line a height of the strip stands for, and the height of a line.
    int LineAt(int y) const;
    int HeightOf(int line) const;

    QSize sizeHint() const override { return {8, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(int)> goTo_;
    std::vector<Mark> marks_;  // changes first, then the flags, each by line
    int lines_ = 0;
    int lineHeight_ = 1;
    // The pixels of one line, a fraction when the text is taller than the strip.
    double Scale() const;
};

}  // namespace mnemora
