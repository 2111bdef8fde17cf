// The program's three windows as start-up creates them, with the history kept in a
// temporary folder, and the program-wide references pointing at them.
#pragma once

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/MnemoraMain.h"
#include "ui/ProgramWindows.h"
#include "ui_MnemoraMain.h"

namespace mnemora::test {

inline QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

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

    TempDir dir;
    Tfrm_Main main{nullptr, Q(dir.path())};
    Tdlg_ErrorList errors{&main};
    Tfrm_OutputFiles output{&main};
    Ui::Tfrm_Main& ui = *main.ui();
};

}  // namespace mnemora::test
