/*
 * Shows a command's error message in a modal box, completing its punctuation first.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>

namespace mnemora {

QString ErrorBoxText(const std::u16string& message) {
    QString text = QString::fromStdU16String(message);
    // back() needs a non-empty string; '?' is 63 and gains a full stop too.
    if (text.isEmpty() || text.back().unicode() > 46) text += QLatin1Char('.');
    return text;
}

void ShowErrorBox(QWidget* parent, const std::u16string& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Z80 Mnemora"), ErrorBoxText(message), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

}  // namespace mnemora
