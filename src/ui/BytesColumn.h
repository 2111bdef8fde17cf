// A column beside the translation with the bytes of each translated statement: the
// 8080 side's and the Z80 side's opcodes, "=" between them when they agree, "≠" when
// they differ and "?" when they cannot be compared, such lines drawn in the colours of
// the translation's flagged lines; the encodings in full in its tooltip.
#pragma once

#include <QWidget>
#include <vector>

#include "engine/Translator.h"

namespace mnemora {

class NumberedTextEdit;

class BytesColumn : public QWidget {
public:
    explicit BytesColumn(NumberedTextEdit* text);

    // The statements of a run, in the order of their output lines; none clears it.
    void SetStatements(std::vector<StatementBytes> statements);
    // The statement on a line of the translation, or null.
    const StatementBytes* StatementOn(int outputLine) const;
    // "3E n  = 3E n": what the column shows beside a statement, its sides padded to
    // the width of the widest; and the tooltip's text.
    QString CellText(const StatementBytes& statement) const;
    static QString Description(const StatementBytes& statement);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    NumberedTextEdit* text_;
    std::vector<StatementBytes> statements_;
    int sideWidth_ = 2;  // characters of the wider side
};

}  // namespace mnemora
