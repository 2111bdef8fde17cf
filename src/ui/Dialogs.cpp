#include "ui/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace mnemora {
namespace {

Dialogs realDialogs;
Dialogs* current = &realDialogs;

}  // namespace

Dialogs& CurrentDialogs() { return *current; }
void UseDialogs(Dialogs* dialogs) { current = dialogs != nullptr ? dialogs : &realDialogs; }

void SetUpFileDialog(QFileDialog& dialog, bool save, const QStringList& filters, const QString& defaultSuffix) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
}

std::optional<QString> Dialogs::ChooseFile(QFileDialog& dialog) {
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        const QString path = dialog.selectedFiles().constFirst();
        if (dialog.acceptMode() != QFileDialog::AcceptSave || QFileInfo::exists(path)) return path;
        // Qt's dialog does not ask before creating a file that does not exist; the
        // program does, and "No" returns to the dialog.
        const auto answer = QMessageBox::question(
            &dialog, dialog.windowTitle(),
            QFileInfo(path).fileName() + QStringLiteral("\nThis file does not exist.\nDo you want to create it?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) return path;
    }
}

QMessageBox::StandardButton Dialogs::Ask(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Yes || answer == QMessageBox::No ? static_cast<QMessageBox::StandardButton>(answer)
                                                                   : QMessageBox::Cancel;
}

}  // namespace mnemora
