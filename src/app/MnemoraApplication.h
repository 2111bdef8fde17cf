// The application object: every error that escapes a command ends up here, is shown
// in the error box, and the program goes on with the next event.
#pragma once

#include <QApplication>

namespace mnemora {

class MnemoraApplication : public QApplication {
public:
    MnemoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace mnemora
