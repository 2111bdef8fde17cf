#include "app/MnemoraApplication.h"

#include <QWidget>
#include <exception>

#include "storage/FileError.h"
#include "storage/TextRules.h"
#include "ui/ErrorBox.h"

namespace mnemora {

MnemoraApplication::MnemoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MnemoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const FileError& error) {
        ShowErrorBox(activeWindow(), error.Message());
    } catch (const std::exception& error) {
        ShowErrorBox(activeWindow(), FromUtf8Lenient(error.what()));
    }
    return false;
}

}  // namespace mnemora
