#include "ui/MnemoraMain.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/VersionModule.h"
#include "engine/BuiltinListings.h"
#include "engine/Translator.h"
#include "storage/FileError.h"
#include "ui/ErrorBox.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

QColor ToQColor(StatusColour colour) {
    const Rgb rgb = ColourRgb(colour);
    return {rgb.red, rgb.green, rgb.blue};
}

const QString kPromptEntry = QStringLiteral("Select (or open) a source file...");
const QString kSampleEntry = QStringLiteral("<INTERNAL SAMPLE>");

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

QString HistoryFilePath(const QString& exeDir) {
    if (::access(QFile::encodeName(exeDir).constData(), W_OK) == 0) return exeDir + kHistoryFileName;
    // Installed where the user may not write (under /usr, say): the per-user state folder.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/z80mnemora/") + kHistoryFileName;
}

Tfrm_Main::Tfrm_Main(QWidget* parent, const QString& exeDir)
    : QWidget(parent), ui_(std::make_unique<Ui::Tfrm_Main>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    move(0, 0);

    UseEightColumnTabs(ui_->mm_SourceOTL);
    UseEightColumnTabs(ui_->mm_DestinationOTL);
    FillBuiltinListings(SourceListing, DestinationListing);
    SourceHistory.Add(kPromptEntry.toStdU16String());
    sourceListingView_ = new MemoBinding(ui_->mm_SourceOTL, SourceListing, this);
    destinationListingView_ = new MemoBinding(ui_->mm_DestinationOTL, DestinationListing, this);
    historyView_ = new ItemsBinding(ui_->cbx_SourceFile, SourceHistory, this);

    connect(ui_->rb_FixedComment, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rb_FixedCommentClick();
    });
    connect(ui_->rb_AppendComment, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rb_FixedCommentClick();
    });
    connect(ui_->cb_UpCase, &QCheckBox::toggled, this, &Tfrm_Main::cb_UpCaseClick);
    connect(ui_->cb_VarsToo, &QCheckBox::toggled, this, [this](bool on) { Options.UpperCaseOperands = on; });
    connect(ui_->edt_FixedTabPos, &QLineEdit::textChanged, this, &Tfrm_Main::edt_FixedTabPosChange);
    connect(ui_->edt_AppendTab, &QLineEdit::textChanged, this, &Tfrm_Main::edt_AppendTabChange);
    connect(ui_->edt_PadSpace, &QLineEdit::textChanged, this, &Tfrm_Main::edt_PadSpaceChange);
    PairSpinner(ui_->edt_FixedTabPos, ui_->ud_FixedTabPos);
    PairSpinner(ui_->edt_AppendTab, ui_->ud_AppendTab);
    PairSpinner(ui_->edt_PadSpace, ui_->ud_PadSpace);
    connect(ui_->cbx_SourceFile, qOverload<int>(&QComboBox::activated), this, &Tfrm_Main::cbx_SourceFileCloseUp);
    connect(ui_->bb_LoadSourceFile, &QToolButton::clicked, this, &Tfrm_Main::bb_LoadSourceFileClick);
    connect(ui_->bb_SaveSourceFile, &QToolButton::clicked, this, &Tfrm_Main::bb_SaveSourceFileClick);
    connect(ui_->bb_LoadSourceOTL, &QToolButton::clicked, this, &Tfrm_Main::bb_LoadSourceOTLClick);
    connect(ui_->bb_SaveSourceOTL, &QToolButton::clicked, this, &Tfrm_Main::bb_SaveSourceOTLClick);
    connect(ui_->bb_LoadDestinationOTL, &QToolButton::clicked, this, &Tfrm_Main::bb_LoadDestinationOTLClick);
    connect(ui_->bb_SaveDestinationOTL, &QToolButton::clicked, this, &Tfrm_Main::bb_SaveDestinationOTLClick);
    connect(ui_->bb_Start, &QPushButton::clicked, this, &Tfrm_Main::bb_StartClick);
    connect(ui_->bb_ShowText, &QPushButton::clicked, this, &Tfrm_Main::bb_ShowTextClick);
    connect(ui_->bb_ShowErrors, &QPushButton::clicked, this, &Tfrm_Main::bb_ShowErrorsClick);
    connect(ui_->bb_CloseButton, &QPushButton::clicked, this, &Tfrm_Main::bb_CloseButtonClick);

    FormCreate(exeDir);
}

Tfrm_Main::~Tfrm_Main() = default;

// The numeric fields are read-only; their spinner writes its position into them, and
// the arrow keys in a field step its spinner.
void Tfrm_Main::PairSpinner(QLineEdit* field, QSpinBox* spinner) {
    spinner->findChild<QLineEdit*>()->setReadOnly(true);
    spinner->setFocusPolicy(Qt::NoFocus);
    connect(spinner, qOverload<int>(&QSpinBox::valueChanged), field,
            [field](int value) { field->setText(QString::number(value)); });
    field->setProperty("spinner", QVariant::fromValue(static_cast<QObject*>(spinner)));
    field->installEventFilter(this);
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* spinner = qobject_cast<QSpinBox*>(watched->property("spinner").value<QObject*>());
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (spinner != nullptr && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            spinner->stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm_Main::FormCreate(const QString& exeDir) {
    for (QWidget* button : {static_cast<QWidget*>(ui_->bb_LoadSourceFile), static_cast<QWidget*>(ui_->bb_SaveSourceFile),
                            static_cast<QWidget*>(ui_->bb_LoadSourceOTL), static_cast<QWidget*>(ui_->bb_SaveSourceOTL),
                            static_cast<QWidget*>(ui_->bb_LoadDestinationOTL),
                            static_cast<QWidget*>(ui_->bb_SaveDestinationOTL), static_cast<QWidget*>(ui_->bb_Start)})
        button->setEnabled(true);
    ui_->bb_ShowErrors->setEnabled(false);

    SetActionLine(QStringLiteral("No translation started."), ToQColor(StatusColour::Teal));
    SetStatusLine(QStringLiteral("No translation started."), ToQColor(StatusColour::Maroon));

    SetUpHistory(exeDir);
    ui_->cbx_SourceFile->setEditText(kPromptEntry);
    ui_->edt_SourceOTL->setText(QStringLiteral("<INTERNAL 8080 SAMPLE>"));
    ui_->edt_DestOTL->setText(QStringLiteral("<INTERNAL Z80 SAMPLE>"));
    setWindowTitle(QStringLiteral("8080-to-Z80 Translator Test Program  ver. ") +
                   QString::fromStdU16String(GetDisplayVersion()));
    SourceDir = ExeDir;
    ListingDir = ExeDir;

    dlg_LoadSourceFile = std::make_unique<QFileDialog>(this, QStringLiteral("Load New Source File..."));
    dlg_SaveSourceFile = std::make_unique<QFileDialog>(this, QStringLiteral("Save Current Source File..."));
    dlg_LoadOTL = std::make_unique<QFileDialog>(this);
    dlg_SaveOTL = std::make_unique<QFileDialog>(this);
    dlg_SaveConversion = std::make_unique<QFileDialog>(this);

    ui_->cb_VarsToo->setEnabled(ui_->cb_UpCase->isChecked());
    rb_FixedCommentClick();
    edt_AppendTabChange();
    edt_FixedTabPosChange();
    edt_PadSpaceChange();
    UnsavedDataFlag = false;
}

void Tfrm_Main::SetUpHistory(const QString& exeDir) {
    SourceHistory.Add(kSampleEntry.toStdU16String());
    ExeDir = (exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : exeDir) + QLatin1Char('/');
    HistoryFile = HistoryFilePath(ExeDir);
    if (!QFileInfo::exists(HistoryFile)) return;
    try {
        SourceHistory.LoadFromFile(HistoryFile.toStdU16String());
    } catch (const FileError& error) {
        // An unreadable history costs the history, not the program: the window opens,
        // and the event loop reports the error once it runs.
        QTimer::singleShot(0, this, [this, message = error.Message()] { ShowErrorBox(this, message); });
        return;
    }
    if (SourceHistory.Count() == 0) {
        SourceHistory.Clear();
        SourceHistory.Add(kSampleEntry.toStdU16String());
    }
}

void Tfrm_Main::FormClose() {
    if (closed_) return;
    closed_ = true;
    const int sample = SourceHistory.IndexOf(kSampleEntry.toStdU16String());
    if (sample >= 0) SourceHistory.Delete(sample);
    QDir().mkpath(QFileInfo(HistoryFile).absolutePath());
    SourceHistory.SaveToFile(HistoryFile.toStdU16String());
}

void Tfrm_Main::closeEvent(QCloseEvent* event) {
    event->accept();
    try {
        FormClose();
    } catch (const FileError& error) {
        // The history could not be written: say so, and end all the same.
        ShowErrorBox(this, error.Message());
    }
    QCoreApplication::quit();
}

void Tfrm_Main::rb_FixedCommentClick() {
    const bool fixed = ui_->rb_FixedComment->isChecked();
    ui_->lbl_FixedTabs->setEnabled(fixed);
    ui_->edt_FixedTabPos->setEnabled(fixed);
    ui_->ud_FixedTabPos->setEnabled(fixed);
    const bool appended = ui_->rb_AppendComment->isChecked();
    ui_->lbl_AppendTabs->setEnabled(appended);
    ui_->edt_AppendTab->setEnabled(appended);
    ui_->ud_AppendTab->setEnabled(appended);
    Options.FixedComment = fixed;
}

void Tfrm_Main::cb_UpCaseClick() {
    Options.UpperCaseOpcodes = ui_->cb_UpCase->isChecked();
    ui_->cb_VarsToo->setEnabled(ui_->cb_UpCase->isChecked());
    if (!ui_->cb_VarsToo->isEnabled()) ui_->cb_VarsToo->setChecked(false);
}

void Tfrm_Main::edt_FixedTabPosChange() { Options.FixedTabPos = ui_->edt_FixedTabPos->text().toInt(); }
void Tfrm_Main::edt_AppendTabChange() { Options.AppendTabs = ui_->edt_AppendTab->text().toInt(); }
void Tfrm_Main::edt_PadSpaceChange() { Options.PadSpaces = ui_->edt_PadSpace->text().toInt(); }

void Tfrm_Main::SetActionLine(const QString& text, const QColor& colour) {
    ui_->lbl_Action->setText(text);
    SetTextColour(ui_->lbl_Action, colour);
}

void Tfrm_Main::SetStatusLine(const QString& text, const QColor& colour) {
    ui_->lbl_Status->setText(text);
    SetTextColour(ui_->lbl_Status, colour);
}

// Qt presses a default button only inside dialogs; here Enter starts a translation
// unless the focused control takes Enter itself.
void Tfrm_Main::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->animateClick();
        } else if (ui_->bb_Start->isEnabled()) {
            ui_->bb_Start->animateClick();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The commands behind these buttons come with the translate command and the file
// commands.
void Tfrm_Main::cbx_SourceFileCloseUp() {}
void Tfrm_Main::bb_LoadSourceFileClick() {}
void Tfrm_Main::bb_SaveSourceFileClick() {}
void Tfrm_Main::bb_LoadSourceOTLClick() {}
void Tfrm_Main::bb_SaveSourceOTLClick() {}
void Tfrm_Main::bb_LoadDestinationOTLClick() {}
void Tfrm_Main::bb_SaveDestinationOTLClick() {}
void Tfrm_Main::bb_StartClick() {}
void Tfrm_Main::bb_ShowTextClick() {}
void Tfrm_Main::bb_ShowErrorsClick() {}

void Tfrm_Main::bb_CloseButtonClick() { close(); }

}  // namespace mnemora
