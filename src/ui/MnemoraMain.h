// The main window: source file history, the editable opcode listings, the output format
// options, the translation status and the commands.
#pragma once

#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "engine/TranslationOptions.h"
#include "storage/LineList.h"
#include "ui/HeapReserve.h"
#include "ui/LineListBinding.h"

namespace Ui {
class Tfrm_Main;
}

class QFileDialog;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace mnemora {

namespace assembly {
struct ProofResult;
}
class Translator;
struct StatementBytes;
class UserSettings;

// Name of the file that keeps the source history between runs.
inline const QString kHistoryFileName = QStringLiteral("Mnemora Source History.HistFile");

class Tfrm_Main : public QWidget {
    Q_OBJECT

public:
    // `exeDir` stands for the program's folder where the history is kept; empty: the
    // folder of the running program. `versionText` goes into the caption.
    explicit Tfrm_Main(QWidget* parent = nullptr, const QString& exeDir = {}, const QString& versionText = {});
    ~Tfrm_Main() override;

    Ui::Tfrm_Main* ui() const { return ui_.get(); }

    // A translation exists in OutputText that has not been saved.
    bool UnsavedDataFlag = false;
    // Folders, each ending in a path separator: the program's, and where the source
    // and listing dialogs open.
    QString ExeDir, SourceDir, ListingDir;
    // Where the source history is kept: beside the program when it may write there,
    // else in the user's state folder.
    QString HistoryFile;

    LineList SourceListing;
    LineList DestinationListing;
    LineList SourceHistory{LineList::Form::Items};
    TranslationOptions Options;

    // The display lines, as the engine's host writes them.
    void SetActionLine(const QString& text, const QColor& colour);
    void SetStatusLine(const QString& text, const QColor& colour);

    // Loads a source file into the output texts window and resets the translation state.
    void OpenSourceFile(const QString& path);
    // "OK to save " + what + "?": Yes, No or Cancel.
    QMessageBox::StandardButton ConfirmSave(const QString& what);
    // A translation is running (the translate command has not returned).
    bool Running() const { return running_; }
    // The entry selected in the history box; empty when none is.
    QString SelectedSourceFile() const;

    std::unique_ptr<QFileDialog> dlg_LoadSourceFile, dlg_SaveSourceFile, dlg_LoadOTL, dlg_SaveOTL, dlg_SaveConversion,
        dlg_SaveProgram;
    // The proof of the last run when "Prove program" was on; null otherwise.
    const assembly::ProofResult* Proof() const { return proof_.get(); }
    // The path last confirmed in dlg_LoadSourceFile; empty until it first is.
    QString LoadSourceFileName;

public slots:
    void FormCreate(const QString& exeDir = {});
    void FormClose();
    void rb_FixedCommentClick();
    void cb_UpCaseClick();
    void cb_ExtendedSyntaxClick(bool on);
    void cbx_TargetChange(int index);
    void cb_VerifyClick(bool on);
    void cb_ProveClick(bool on);
    // Saves the proven program as a .COM file, Intel HEX, a binary or the listing of both
    // sides, as the save dialog's name or filter says.
    void SaveProgramClick();
    void edt_FixedTabPosChange();
    void edt_AppendTabChange();
    void edt_PadSpaceChange();
    void cbx_SourceFileCloseUp();
    void bb_LoadSourceFileClick();
    void bb_SaveSourceFileClick();
    void bb_LoadSourceOTLClick();
    void bb_SaveSourceOTLClick();
    void bb_LoadDestinationOTLClick();
    void bb_SaveDestinationOTLClick();
    void bb_StartClick();
    void bb_ShowTextClick();
    void bb_ShowErrorsClick();
    // Switches extended syntax on and translates again.
    void TranslateWithExtendedSyntax();
    void bb_CloseButtonClick();

    // A file dropped on the window or named on the command line: a listing file
    // dropped on a listing row loads that listing, anything else opens as the source
    // (after the unsaved-translation question).
    void OpenDroppedFile(const QString& path, QWidget* droppedOn = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpHistory(const QString& exeDir);
    // After a run: proves the whole program, adds the proof's entries to the error list
    // and, with the bytes column shown, gives it the proof's rows.
    void ProveTranslation(const std::vector<int>& lineStarts, const Translator& translator,
                          std::vector<StatementBytes>& statements);
    void SetUpShortcuts();
    // The window may grow beyond its designed size: the tables and the file fields take
    // the room, the options and the status keep their size at the right.
    void SetUpResizing();
    // After a run without extended syntax: how many of its `flagged` lines with errors a
    // run with it would read, told below the status line and above the error list (0
    // hides it).
    void ShowExtendedSyntaxHint(int read, int flagged);
    void RestoreOptions(const UserSettings& settings);
    void PairSpinner(QLineEdit* field, QSpinBox* spinner, const OptionRow& option);
    // Asks before an unsaved translation is lost; false when the user cancels.
    bool KeepUnsavedTranslation();
    // Asks before edits typed into the source are lost; false when the user cancels,
    // also the save dialog.
    bool KeepSourceEdits();
    // Saves the source under a name the user chooses; false when cancelled.
    bool SaveSourceAs();
    void RememberSourceFile(const QString& path);
    // The six buttons of the file selection area.
    std::vector<QWidget*> FileButtons() const;
    void SetCommandButtonsEnabled(bool enabled);
    void ListingCommand(QFileDialog& dialog, const QString& title, LineList& listing, QLineEdit* nameField, bool save);
    // Says on the status line when the options or listings differ from those of the
    // translation shown.
    void NoteChangedOptions();
    // Watches the source file opened or saved last, so that a change on disk is read;
    // an empty path watches nothing.
    void WatchSource(const QString& path);
    // Reads the source again after it changed on disk: at once when it holds no edits,
    // else when the user says so.
    void SourceChangedOnDisk();

    std::unique_ptr<Ui::Tfrm_Main> ui_;
    QFileSystemWatcher sourceWatcher_;
    QString watchedSource_;
    QTimer sourceSettles_;  // editors write a file in several steps
    // The memory a run of the source opened will take, readied while the window is idle.
    HeapReserve heapReserve_;
    // What the translation shown was made with.
    TranslationOptions translatedWith_;
    std::uint64_t translatedListings_[2] = {0, 0};
    MemoBinding* sourceListingView_ = nullptr;
    MemoBinding* destinationListingView_ = nullptr;
    ItemsBinding* historyView_ = nullptr;
    QString versionText_;
    bool closed_ = false;
    // The history file could not be read at creation: it is not written at close.
    bool historyUnreadable_ = false;
    bool running_ = false;
    bool quitAfterRun_ = false;
    std::unique_ptr<assembly::ProofResult> proof_;
};

// True when a line of the list equals the text, ASCII letter case ignored.
bool ListContains(const QString& text, const LineList& list);
// The folder part of a path: up to and including its last separator; empty if none.
QString FolderOf(const QString& path);

// The file that keeps the source history for a program in `exeDir`.
QString HistoryFilePath(const QString& exeDir);

}  // namespace mnemora
