#include "ui/MnemoraErrorList.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui_MnemoraErrorList.h"

namespace mnemora {

Tdlg_ErrorList::Tdlg_ErrorList(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui::Tdlg_ErrorList>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    UseEightColumnTabs(ui_->mm_ErrorList);
    ErrorList.SetText(u"Memo1");
    ErrorView = new MemoBinding(ui_->mm_ErrorList, ErrorList, this);
    connect(ui_->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

Tdlg_ErrorList::~Tdlg_ErrorList() = default;

// Centred in the screen's work area the first time, afterwards where it was left.
void Tdlg_ErrorList::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    ui_->OKBtn->setFocus();
    QDialog::showEvent(event);
}

}  // namespace mnemora
