// The output texts window: the source text and its translation side by side.
#pragma once

#include <QWidget>
#include <memory>

#include "storage/LineList.h"
#include "ui/LineListBinding.h"

namespace Ui {
class Tfrm_OutputFiles;
}

class QFontDialog;
class QMenu;
class QAction;

namespace mnemora {

class Tfrm_OutputFiles : public QWidget {
    Q_OBJECT

public:
    explicit Tfrm_OutputFiles(QWidget* owner);
    ~Tfrm_OutputFiles() override;

    Ui::Tfrm_OutputFiles* ui() const { return ui_.get(); }

    LineList SourceText;
    LineList OutputText;
    MemoBinding* SourceView = nullptr;
    MemoBinding* OutputView = nullptr;

    // Shows a path in lbl_SourceFile, shortened in the middle when it does not fit.
    void ShowSourceFile(const QString& path);
    // Offers or withholds the save-translation command.
    void EnableSaveOutput(bool enabled);

    QMenu* pm_MemoMenu = nullptr;
    QAction* ChangeFont1 = nullptr;
    QFontDialog* dlg_FontChange = nullptr;

public slots:
    void FormCreate();
    void bb_SaveOutputClick();
    void ChangeFont1Click();
    void btn_CloseClick();

private:
    std::unique_ptr<Ui::Tfrm_OutputFiles> ui_;
};

}  // namespace mnemora
