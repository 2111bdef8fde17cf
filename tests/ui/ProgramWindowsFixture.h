// The program's three windows as start-up creates them, with the history kept in a
// temporary folder, and the program-wide references pointing at them.
#pragma once

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"
#include "ui/UserSettings.h"
#include "ui_MnemoraMain.h"

namespace mnemora::test {

inline QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A configuration folder of the test's own while it lives, so that options one test
// leaves behind do not reach the next. What the windows left unsaved is written before
// the folder goes, or the settings would write it later and make the folder anew.
class OwnConfigFolder {
public:
    OwnConfigFolder() : previous_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder_.path().string()));
    }
    ~OwnConfigFolder() {
        UserSettings::Current().Sync();
        qputenv("XDG_CONFIG_HOME", previous_);
    }

private:
    TempDir folder_;
    QByteArray previous_;
};

class ProgramWindows : public ::testing::Test {
protected:
    ProgramWindows() {
        frm_Main = &main;
        dlg_ErrorList = &errors;
        frm_OutputFiles = &output;
    }
    ~ProgramWindows() override {
        frm_Main = nullptr;
        dlg_ErrorList = nullptr;
        frm_OutputFiles = nullptr;
    }

    OwnConfigFolder config;
    TempDir dir;
    Tfrm_Main main{nullptr, Q(dir.path())};
    Tdlg_ErrorList errors{&main};
    Tfrm_OutputFiles output{&main};
    Ui::Tfrm_Main& ui = *main.ui();
};

}  // namespace mnemora::test
