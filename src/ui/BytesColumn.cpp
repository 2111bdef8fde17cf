/*
 * Draws a column beside a text editor that sets the 8080 and Z80 encodings of a statement next to
 * each other with a sign for how they compare. SetStatements() stores the data and derives the
 * column width, which sizeHint() and the cell texts share. Painting and tooltips both start from a
 * line of the editor and find its statement through StatementOn(), so the statements must be in
 * ascending order of outputLine.
 */
#include "ui/BytesColumn.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>

#include "ui/Colours.h"
#include "ui/NumberedTextEdit.h"

namespace mnemora {
namespace {

// The opcode and the value's place of an encoding's description: "3E n" of "3E n=B".
QString Opcodes(const std::u16string& described) {
    if (described.empty()) return QStringLiteral("--");
    const QString text = QString::fromStdU16String(described);
    const qsizetype value = text.indexOf(QLatin1Char('='));
    // A description without '=' has no value part and is kept whole.
    return value < 0 ? text : text.left(value);
}

QChar Verdict(TranslationCheck::Verdict verdict) {
    switch (verdict) {
        case TranslationCheck::Verdict::Same: return QLatin1Char('=');
        case TranslationCheck::Verdict::Differs: return QChar(0x2260);
        case TranslationCheck::Verdict::NotEncodable: break;
    }
    return QLatin1Char('?');
}

// Sides wider than this are cut: the widest opcode and value place of either set fits.
constexpr int kWidestSide = 14;

}  // namespace

BytesColumn::BytesColumn(NumberedTextEdit* text) : QWidget(text), text_(text) {
    setObjectName(QStringLiteral("pn_Bytes"));
    // A scroll arrives as a nonzero dy and a repaint as a rectangle; either redraws the column,
    // which keeps its rows level with the editor's lines.
    connect(text, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0 || rect.height() > 0) update();
    });
}

void BytesColumn::SetStatements(std::vector<StatementBytes> statements) {
    statements_ = std::move(statements);
    // Two characters is the width of "--", the text for a missing encoding.
    sideWidth_ = 2;
    for (const StatementBytes& statement : statements_)
        sideWidth_ = std::max({sideWidth_, static_cast<int>(Opcodes(statement.bytes8080).size()),
                               static_cast<int>(Opcodes(statement.bytesZ80).size())});
    sideWidth_ = std::min(sideWidth_, kWidestSide);
    // sizeHint() depends on sideWidth_, so the final width must be set before the margins are
    // updated.
    text_->UpdateMargins();
    update();
}

// A binary search for the first statement not before the line; null when that one belongs to a
// later line or there is none. The pointer leads into statements_ and does not outlast the next
// SetStatements().
const StatementBytes* BytesColumn::StatementOn(int outputLine) const {
    const auto found = std::lower_bound(statements_.begin(), statements_.end(), outputLine,
                                        [](const StatementBytes& s, int line) { return s.outputLine < line; });
    return found != statements_.end() && found->outputLine == outputLine ? &*found : nullptr;
}

QString BytesColumn::CellText(const StatementBytes& statement) const {
    // The last argument makes leftJustified cut as well as pad, so a cell is exactly 2 *
    // sideWidth_ + 3 characters: with a width of 4, "3E n = 3E n" takes 11.
    return Opcodes(statement.bytes8080).leftJustified(sideWidth_, QLatin1Char(' '), true) + QLatin1Char(' ') +
           Verdict(statement.verdict) + QLatin1Char(' ') +
           Opcodes(statement.bytesZ80).leftJustified(sideWidth_, QLatin1Char(' '), true);
}

// Gives the descriptions in full, including the value after '=' and anything the cell cuts off.
QString BytesColumn::Description(const StatementBytes& statement) {
    const auto side = [](const std::u16string& described) {
        return described.empty() ? QStringLiteral("(no encoding)") : QString::fromStdU16String(described);
    };
    QString verdict;
    switch (statement.verdict) {
        case TranslationCheck::Verdict::Same: verdict = QStringLiteral("The same bytes on both sides."); break;
        case TranslationCheck::Verdict::Differs: verdict = QStringLiteral("The bytes differ."); break;
        case TranslationCheck::Verdict::NotEncodable:
            verdict =
                statement.bytes8080.empty() && statement.bytesZ80.empty()
                    ? QStringLiteral("Not verifiable: neither side is encoded (or a macro parameter stands in it).")
                    : QStringLiteral("Not verifiable: one side has no encoding.");
            break;
    }
    // One arg() call fills all three places, so a "%1" inside a description is not taken for a
    // place marker.
    return QStringLiteral("8080: %1\nZ80: %2\n%3").arg(side(statement.bytes8080), side(statement.bytesZ80), verdict);
}

QSize BytesColumn::sizeHint() const {
    const int character = text_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The 3 is the verdict with a space on either side, the 2 a blank character at each edge; a
    // side width of 4 gives 13 characters. Taking '0' for the width of any character presumes a
    // fixed-pitch font.
    return {character * (2 * sideWidth_ + 3 + 2), 0};
}

void BytesColumn::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QPalette& palette = text_->palette();
    painter.fillRect(event->rect(), palette.color(QPalette::Window));
    painter.setFont(text_->font());
    const int character = text_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    text_->ForEachVisibleBlock([&](const QTextBlock& block, int top, int height) {
        // Block numbers count from 0, so outputLine must do so too.
        const StatementBytes* statement = StatementOn(block.blockNumber());
        if (statement == nullptr) return;
        // The background goes first, since filling it later would cover the text.
        if (statement->verdict != TranslationCheck::Verdict::Same)
            painter.fillRect(0, top, width(), height,
                             statement->verdict == TranslationCheck::Verdict::Differs ? FlaggedLineColour(palette)
                                                                                      : UnverifiedLineColour(palette));
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(character, top, width() - character, height, Qt::AlignLeft | Qt::AlignTop,
                         CellText(*statement));
    });
}

bool BytesColumn::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const StatementBytes* statement = StatementOn(text_->BlockAt(help->pos().y()));
    if (statement == nullptr) {
        // Over a line without a statement, a tip still showing from another line is taken down.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), Description(*statement), this);
    return true;
}

}  // namespace mnemora
