// The error list window: one line for each invalid opcode of the last translation.
#pragma once

#include <QDialog>
#include <memory>

#include "storage/LineList.h"
#include "ui/LineListBinding.h"

namespace Ui {
class Tdlg_ErrorList;
}

namespace mnemora {

class Tdlg_ErrorList : public QDialog {
    Q_OBJECT

public:
    explicit Tdlg_ErrorList(QWidget* owner);
    ~Tdlg_ErrorList() override;

    Ui::Tdlg_ErrorList* ui() const { return ui_.get(); }

    LineList ErrorList;
    MemoBinding* ErrorView = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::Tdlg_ErrorList> ui_;
    bool shownBefore_ = false;
};

}  // namespace mnemora
