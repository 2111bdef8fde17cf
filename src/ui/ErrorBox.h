// The box in which the program reports an error that ended a command.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace mnemora {

// The message as the box shows it: a full stop is added unless the last character has
// a code of 46 or lower (a full stop, a comma, a closing quote, a blank ...).
QString ErrorBoxText(const std::u16string& message);

// Shows the box: titled "Z80 Mnemora", an error icon, an OK button.
void ShowErrorBox(QWidget* parent, const std::u16string& message);

}  // namespace mnemora
