/*
 * Sets the tab width of a text pane and hands its Tab key to focus movement, with an event filter
 * that still lets Ctrl+Tab type a TAB.
 */
#include "ui/TextPanes.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace mnemora {
namespace {

// Puts a TAB into the pane it watches on Ctrl+Tab.
class ControlTabInsertsTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+Tab goes on to the pane.
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) return false;
        auto* pane = static_cast<QPlainTextEdit*>(watched);
        if (!pane->isReadOnly()) pane->insertPlainText(QStringLiteral("\t"));
        return true;
    }
};

}  // namespace

void UseEightColumnTabs(QPlainTextEdit* pane) {
    // Measured once from the current font; a later font change needs another call.
    pane->setTabStopDistance(8 * QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char(' ')));
}

void LetTabMoveFocus(QPlainTextEdit* pane) {
    pane->setTabChangesFocus(true);
    pane->installEventFilter(new ControlTabInsertsTab(pane));
}

}  // namespace mnemora
