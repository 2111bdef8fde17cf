// A text pane with the numbers of its lines in a gutter at its left: the panes of
// source and translation, whose lines the error list names by number.
#pragma once

#include <QPlainTextEdit>
#include <functional>

namespace mnemora {

class NumberedTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NumberedTextEdit(QWidget* parent = nullptr);

    // What the gutter shows beside a line (a block); by default its index, counted
    // from 0 as the error list counts lines.
    void SetLineLabels(std::function<QString(int block)> labels);
    QString LineLabel(int block) const;
    int GutterWidth() const;
    // Makes the gutter wide enough for `lines` lines at once: a text that grows to that
    // many then keeps its width, for a wider gutter lays the whole text out anew.
    void ReserveLines(int lines);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Gutter;
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& rect, int dy);
    void PaintGutter(QPaintEvent* event);

    Gutter* gutter_;
    std::function<QString(int)> labels_;
    int reservedLines_ = 0;
};

}  // namespace mnemora
