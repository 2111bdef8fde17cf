#include "ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "ui/UserSettings.h"

namespace mnemora {
namespace {

Dialogs realDialogs;
Dialogs* current = &realDialogs;
const char* const kOfferedName = "offeredFileName";
const QString kDialogSizeKey = QStringLiteral("fileDialogSize");
// Wide enough for the name, size, type and date columns of Qt's dialog.
constexpr QSize kDialogSize(900, 560);

// The size the user left the file dialogs at, or one that shows their columns; never
// larger than the screen's work area.
QSize FileDialogSize(const QWidget* parent) {
    QSize size = UserSettings::Current().Value(kDialogSizeKey, kDialogSize).toSize();
    if (!size.isValid()) size = kDialogSize;
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

}  // namespace

Dialogs& CurrentDialogs() { return *current; }
void UseDialogs(Dialogs* dialogs) { current = dialogs != nullptr ? dialogs : &realDialogs; }

void OfferFileName(QFileDialog& dialog, const QString& name) { dialog.setProperty(kOfferedName, name); }

void SetUpFileDialog(QFileDialog& dialog, bool save, const QStringList& filters, const QString& defaultSuffix) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setSizeGripEnabled(true);
}

namespace {

// The file a dialog names, or one whose extension differs from the name's only in
// letter case (a typed "hello" gets the default ".asm", and the file may be HELLO.ASM's
// sibling hello.ASM); empty when neither exists.
QString ExistingFile(const QString& path) {
    const QFileInfo named(path);
    if (named.exists()) return path;
    const QString name = named.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return {};
    const QString stem = name.left(dot + 1);
    const QStringList candidates = named.dir().entryList({stem + QLatin1Char('*')}, QDir::Files);
    for (const QString& candidate : candidates)
        if (candidate.startsWith(stem) && candidate.compare(name, Qt::CaseInsensitive) == 0)
            return named.dir().filePath(candidate);
    return {};
}

}  // namespace

// Each question gets a dialog of its own, set up like `dialog`: a dialog shown again
// keeps the completion list of its last use on screen and the file sizes it read then.
// `dialog` keeps the folder and the name chosen, and offers them next time.
std::optional<QString> Dialogs::ChooseFile(QFileDialog& dialog) {
    const bool save = dialog.acceptMode() == QFileDialog::AcceptSave;
    QFileDialog fresh(dialog.parentWidget(), dialog.windowTitle());
    fresh.setOptions(dialog.options());
    fresh.setAcceptMode(dialog.acceptMode());
    // Existence is checked below, where a name may also match in another letter case.
    fresh.setFileMode(QFileDialog::AnyFile);
    fresh.setNameFilters(dialog.nameFilters());
    fresh.selectNameFilter(dialog.selectedNameFilter());
    fresh.setDefaultSuffix(dialog.defaultSuffix());
    fresh.setSizeGripEnabled(dialog.isSizeGripEnabled());
    fresh.setDirectory(dialog.directory());
    const QString previous = dialog.property(kOfferedName).toString();
    if (!previous.isEmpty()) fresh.selectFile(previous);
    fresh.resize(FileDialogSize(dialog.parentWidget()));
    for (;;) {
        const int result = fresh.exec();
        UserSettings::Current().SetValue(kDialogSizeKey, fresh.size());
        if (result != QDialog::Accepted || fresh.selectedFiles().isEmpty()) return std::nullopt;
        QString path = fresh.selectedFiles().constFirst();
        if (!fresh.defaultSuffix().isEmpty() && QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).isDir())
            path += QLatin1Char('.') + fresh.defaultSuffix();
        const QString existing = ExistingFile(path);
        if (!save && existing.isEmpty()) {
            QMessageBox::warning(
                &fresh, fresh.windowTitle(),
                QFileInfo(path).fileName() + QStringLiteral("\nFile not found.\nCheck the file name and try again."));
            continue;
        }
        if (!save) path = existing;
        // Qt's dialog does not ask before creating a file that does not exist; the
        // program does, and "No" returns to the dialog.
        if (save && !QFileInfo::exists(path) &&
            QMessageBox::question(
                &fresh, fresh.windowTitle(),
                QFileInfo(path).fileName() + QStringLiteral("\nThis file does not exist.\nDo you want to create it?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            continue;
        dialog.setDirectory(QFileInfo(path).absolutePath());
        OfferFileName(dialog, QFileInfo(path).fileName());
        return path;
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
