// What every multi-line text of the program shares: tab stops as assemblers count
// them, and the Tab key left to moving the focus.
#pragma once

class QPlainTextEdit;

namespace mnemora {

// Tab stops every eight characters of the pane's font.
void UseEightColumnTabs(QPlainTextEdit* pane);

// Tab and Shift+Tab move the focus on, as in every other control, so that the keyboard
// reaches all of a window; Ctrl+Tab puts a TAB character into the text.
void LetTabMoveFocus(QPlainTextEdit* pane);

}  // namespace mnemora
