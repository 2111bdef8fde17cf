// The questions the program asks the user: file dialogs and confirmation boxes. The
// windows ask through this seam, so that tests can answer in their place; the real
// answers come from Qt's dialogs.
#pragma once

#include <QMessageBox>
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace mnemora {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Asks for a file as the dialog is set up; the confirmed path, or nothing when
    // cancelled. A name typed without extension gets the dialog's default one; an open
    // dialog takes a file whose extension differs only in letter case when the name
    // itself does not exist, and says "File not found" when neither does. A save
    // dialog that names a file that does not exist asks whether to create it (Yes
    // first), and "No" returns to the dialog.
    virtual std::optional<QString> ChooseFile(QFileDialog& dialog);
    // A Yes/No/Cancel question; closing the box counts as Cancel.
    virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& text);
};

// The one in use; the real dialogs unless a test put another in place.
Dialogs& CurrentDialogs();
void UseDialogs(Dialogs* dialogs);

// The file name a dialog offers when it opens next: the one chosen at its last use,
// unless the program offers another.
void OfferFileName(QFileDialog& dialog, const QString& name);

// Sets a file dialog up as the program's dialogs are: Qt's own widgets (the same on
// every desktop), resizable, replacing a file without asking.
void SetUpFileDialog(QFileDialog& dialog, bool save, const QStringList& filters, const QString& defaultSuffix);

}  // namespace mnemora
