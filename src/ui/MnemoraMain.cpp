/*
 * Turns the main window's controls into translation options, moves sources and listings between
 * disk and the text lists, runs the translation and reports its outcome. Control handlers write
 * into Options, and most of them are connected before the remembered settings are restored, so a
 * restored value takes the same path as a click. A source goes through OpenSourceFile and
 * bb_StartClick, then ProveTranslation if that is chosen, with the texts held by frm_OutputFiles
 * and the entries by dlg_ErrorList. A run lets the event loop work in its middle, so running_
 * keeps other commands from touching the texts meanwhile. UnsavedDataFlag and the source's edited
 * state decide which questions come before something is replaced, and FormClose stores settings
 * and history once at the end.
 */
#include "ui/MnemoraMain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "assembler/ProgramFiles.h"
#include "assembler/ProgramProof.h"
#include "engine/TranslationRun.h"
#include "platform/CodePage1252.h"
#include "storage/BinaryFile.h"
#include "storage/FileError.h"
#include "storage/IncludedFiles.h"
#include "storage/TextRules.h"
#include "ui/Dialogs.h"
#include "ui/Anchoring.h"
#include "ui/Colours.h"
#include "ui/UserSettings.h"
#include "ui/TextPanes.h"
#include "ui/ErrorBox.h"
#include "ui/MnemoraDisplay.h"
#include "ui/MnemoraErrorList.h"
#include "ui/ProgramWindows.h"
#include "ui_MnemoraDisplay.h"
#include "ui_MnemoraMain.h"

namespace mnemora {
namespace {

const QString kPromptEntry = QStringLiteral("Select (or open) a source file...");
// On Linux "*.*" would leave out every name without a dot; "*" lists every file.
const QString kAllFiles = QStringLiteral("All files (*)");
const QString kSampleEntry = QStringLiteral("<INTERNAL SAMPLE>");

// The prompt and the sample entry stand in the history box but name no file.
bool IsSpecialEntry(const std::u16string& entry) {
    return entry == kPromptEntry.toStdU16String() || entry == kSampleEntry.toStdU16String();
}

// The palette is a copy of the widget's own, so it has to be set back to take effect. WindowText
// is the one role changed, which leaves background and selection as they were.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, TextColourFor(widget, colour));
    widget->setPalette(palette);
}

// A folder the user owns and may write into, and no system folder: a program installed
// under /usr or /opt keeps nothing beside itself, even when root runs it.
bool IsUsersOwnFolder(const QString& folder) {
    // Links are resolved first, so a link in the home folder that leads into /usr counts as /usr.
    // A folder that does not exist gives an empty path and is refused.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    for (const char* system : {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib64", "/etc", "/snap"}) {
        const QString root = QLatin1String(system);
        // The slash keeps the match to whole folder names: /usr/local/tools is refused, while
        // /usrdata is not taken for a part of /usr.
        if (canonical == root || canonical.startsWith(root + QLatin1Char('/'))) return false;
    }
    const QByteArray path = QFile::encodeName(canonical);
    struct stat st {};
    // Being able to write is not enough: in /tmp an ordinary user may create files, but the folder
    // belongs to root, so the history does not go there.
    return ::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && ::access(path.constData(), W_OK) == 0;
}

}  // namespace

// The file name is appended to exeDir directly, so the folder must end in a slash, as SetUpHistory
// passes it. The folder of the returned path need not exist yet; whoever writes there creates it
// first.
QString HistoryFilePath(const QString& exeDir) {
    if (IsUsersOwnFolder(exeDir)) return exeDir + kHistoryFileName;
    // Installed where the user keeps no files of their own: the per-user state folder.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is treated like an unset one, since the history would otherwise
    // move with the working directory. With neither set nor absolute, the history goes below
    // ~/.local/state/z80mnemora/.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/z80mnemora/") + kHistoryFileName;
}

namespace {
// The settings are stored under these names. Changing one makes the value remembered so far
// unreachable, and the control starts with its default again.
const QString kExtendedSyntaxKey = QStringLiteral("options/extendedSyntax");
const QString kTargetKey = QStringLiteral("options/target");
const QString kVerifyKey = QStringLiteral("options/verify");
const QString kProveKey = QStringLiteral("options/prove");
const QString kSourceFolderKey = QStringLiteral("folders/source");
const QString kListingFolderKey = QStringLiteral("folders/listing");
const QString kMainSizeKey = QStringLiteral("main/size");
// Shown in the destination's name field and also compared there: cbx_TargetChange takes this text
// as the sign that the listing is still the built-in one.
const QString kBuiltinDestinationName = QStringLiteral("<INTERNAL Z80 SAMPLE>");

void RememberSetting(const QString& key, const QVariant& value) { UserSettings::Current().SetValue(key, value); }

// The files Save Program writes, in the order of their kinds; the listing last.
const QStringList kProgramFilters = {QStringLiteral("CP/M Program (*.com)"), QStringLiteral("Intel HEX (*.hex)"),
                                     QStringLiteral("Binary (*.bin)"),
                                     QStringLiteral("Listing of Both Sides (*.lst)")};
}  // namespace

// An empty exeDir is allowed; SetUpHistory then takes the folder of the running application.
Tfrm_Main::Tfrm_Main(QWidget* parent, const QString& exeDir, const QString& versionText)
    : QWidget(parent), ui_(std::make_unique<Ui::Tfrm_Main>()), versionText_(versionText) {
    ui_->setupUi(this);
    AdaptColoursToPalette(this);
    // Done while the window still has the size from the form, because that size becomes its
    // minimum.
    SetUpResizing();
    move(0, 0);

    UseEightColumnTabs(ui_->mm_SourceOTL);
    LetTabMoveFocus(ui_->mm_SourceOTL);
    UseEightColumnTabs(ui_->mm_DestinationOTL);
    LetTabMoveFocus(ui_->mm_DestinationOTL);
    SetUpListings(SourceListing, DestinationListing, Options.Target);
    // The prompt goes in ahead of the sample entry, which SetUpHistory adds when FormCreate runs.
    SourceHistory.Add(kPromptEntry.toStdU16String());
    sourceListingView_ = new MemoBinding(ui_->mm_SourceOTL, SourceListing, this);
    destinationListingView_ = new MemoBinding(ui_->mm_DestinationOTL, DestinationListing, this);
    historyView_ = new ItemsBinding(ui_->cbx_SourceFile, SourceHistory, this);

    // Choosing one radio button switches the other off, so each change sends two signals. Reacting
    // to the one that turns on runs the shared handler once for a change.
    connect(ui_->rb_FixedComment, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rb_FixedCommentClick();
    });
    connect(ui_->rb_AppendComment, &QRadioButton::toggled, this, [this](bool on) {
        if (on) rb_FixedCommentClick();
    });
    connect(ui_->cb_UpCase, &QCheckBox::toggled, this, &Tfrm_Main::cb_UpCaseClick);
    // cb_UpCaseClick can uncheck this box itself, and the option then follows through this same
    // connection.
    connect(ui_->cb_VarsToo, &QCheckBox::toggled, this, [this](bool on) { Options.UpperCaseOperands = on; });
    connect(ui_->cb_ExtendedSyntax, &QCheckBox::toggled, this, &Tfrm_Main::cb_ExtendedSyntaxClick);
    connect(ui_->cbx_Target, qOverload<int>(&QComboBox::currentIndexChanged), this, &Tfrm_Main::cbx_TargetChange);
    connect(ui_->cb_Verify, &QCheckBox::toggled, this, &Tfrm_Main::cb_VerifyClick);
    connect(ui_->cb_Prove, &QCheckBox::toggled, this, &Tfrm_Main::cb_ProveClick);
    connect(ui_->edt_FixedTabPos, &QLineEdit::textChanged, this, &Tfrm_Main::edt_FixedTabPosChange);
    connect(ui_->edt_AppendTab, &QLineEdit::textChanged, this, &Tfrm_Main::edt_AppendTabChange);
    connect(ui_->edt_PadSpace, &QLineEdit::textChanged, this, &Tfrm_Main::edt_PadSpaceChange);
    // Paired after the textChanged connections, so the default written into each field also
    // reaches Options.
    PairSpinner(ui_->edt_FixedTabPos, ui_->ud_FixedTabPos, Option(OptionId::CommentColumn));
    PairSpinner(ui_->edt_AppendTab, ui_->ud_AppendTab, Option(OptionId::AppendTabs));
    PairSpinner(ui_->edt_PadSpace, ui_->ud_PadSpace, Option(OptionId::Pad));
    // The activated signal comes from a choice by the user. Setting the index in code, as
    // RememberSourceFile does, does not send it and so does not open the file a second time.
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
    connect(ui_->lbl_ExtendedSyntaxHint, &QLabel::linkActivated, this, &Tfrm_Main::TranslateWithExtendedSyntax);

    FormCreate(exeDir);
    SetUpShortcuts();
    setAcceptDrops(true);
    // After the controls' own handlers, which set the options.
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*>{
             ui_->cb_UpCase, ui_->cb_VarsToo, ui_->rb_FixedComment, ui_->cb_ExtendedSyntax, ui_->cb_Verify})
        connect(control, &QAbstractButton::toggled, this, &Tfrm_Main::NoteChangedOptions);
    // These fields change through their spinners, so this one connection covers the arrow keys,
    // the spinner buttons and restored values alike.
    for (QLineEdit* field : {ui_->edt_FixedTabPos, ui_->edt_AppendTab, ui_->edt_PadSpace})
        connect(field, &QLineEdit::textChanged, this, &Tfrm_Main::NoteChangedOptions);
    connect(ui_->cbx_Target, qOverload<int>(&QComboBox::currentIndexChanged), this, &Tfrm_Main::NoteChangedOptions);
    // Loading a listing, editing it or switching the target all show up as changed text here;
    // whether the translation is really out of date is decided by the revisions compared in
    // NoteChangedOptions.
    for (QPlainTextEdit* listing : {ui_->mm_SourceOTL, ui_->mm_DestinationOTL})
        connect(listing, &QPlainTextEdit::textChanged, this, &Tfrm_Main::NoteChangedOptions);
    // One save can raise several change signals, and each restarts the timer. Signals at 0, 50 and
    // 120 ms lead to a single read at about 320 ms, when the writer has most likely finished.
    sourceSettles_.setSingleShot(true);
    sourceSettles_.setInterval(200);
    connect(&sourceWatcher_, &QFileSystemWatcher::fileChanged, &sourceSettles_, qOverload<>(&QTimer::start));
    connect(&sourceSettles_, &QTimer::timeout, this, &Tfrm_Main::SourceChangedOnDisk);
}

// The keys of daily work, each named in its control's tooltip.
void Tfrm_Main::SetUpShortcuts() {
    // Binds keys to an action in every window of the program and adds their name to the control's
    // tooltip: "Translate" becomes "Translate (F5)", and an empty tooltip becomes "(F5)". A null
    // control gets no such text.
    const auto shortcut = [this](const QKeySequence& keys, QWidget* control, auto&& action) {
        new QShortcut(keys, this, action, Qt::ApplicationShortcut);
        if (control != nullptr)
            control->setToolTip(control->toolTip() + (control->toolTip().isEmpty() ? QString() : QStringLiteral(" ")) +
                                QLatin1Char('(') + keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    };
    shortcut(QKeySequence::Open, ui_->bb_LoadSourceFile, [this] { bb_LoadSourceFileClick(); });
    shortcut(QKeySequence(Qt::Key_F5), ui_->bb_Start, [this] {
        // The key reaches the action without passing through the button, so the action itself has
        // to check that the button is enabled.
        if (ui_->bb_Start->isEnabled()) bb_StartClick();
    });
    // The output window names this key on its Save button.
    shortcut(QKeySequence::Save, nullptr, [] {
        // The key works from anywhere, also before the output window exists or while it has
        // nothing to save; in those cases it does nothing.
        if (frm_OutputFiles != nullptr && frm_OutputFiles->ui()->bb_SaveOutput->isEnabled() &&
            frm_OutputFiles->OutputText.Count() > 0)
            frm_OutputFiles->bb_SaveOutputClick();
    });
    // Goes through close() so that closeEvent asks its questions, where a direct quit would skip
    // them.
    shortcut(QKeySequence::Quit, ui_->bb_CloseButton, [this] { close(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), ui_->bb_ShowErrors, [this] {
        // The modal list must not open while a run is still adding entries to it.
        if (ui_->bb_ShowErrors->isEnabled() && !running_) bb_ShowErrorsClick();
    });
    // Next and previous problem, from any window: the output window shows each flagged
    // line selected in both texts (its menu names the keys).
    shortcut(QKeySequence(Qt::Key_F8), nullptr, [this] {
        // During a run the texts and entries are being rebuilt, so there is no settled problem to
        // go to and the key is ignored.
        if (!running_) frm_OutputFiles->GoToProblem(1);
    });
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), nullptr, [this] {
        if (!running_) frm_OutputFiles->GoToProblem(-1);
    });
}

// Defined here, where ui_MnemoraMain.h makes Ui::Tfrm_Main a complete type; the unique_ptr that
// owns it needs that to delete it.
Tfrm_Main::~Tfrm_Main() = default;

// The numeric fields are read-only; their spinner, with the option's range and starting
// at its default, writes its position into them, and the arrow keys in a field step it.
void Tfrm_Main::PairSpinner(QLineEdit* field, QSpinBox* spinner, const OptionRow& option) {
    // The range comes before the value, because a spinner clamps what it is given to the range it
    // has at that moment.
    spinner->setRange(option.range.least, option.range.most);
    spinner->setSingleStep(option.range.step);
    spinner->setValue(option.initial);
    // Written directly, as the spinner is not connected to the field yet and would send no signal
    // anyway if its value did not change.
    field->setText(QString::number(option.initial));
    // The spinner's inner line edit is closed to typing, so values change by steps or from code
    // and stay within the range.
    spinner->findChild<QLineEdit*>()->setReadOnly(true);
    // The spinner takes no focus, so the keyboard stays with the field, where eventFilter catches
    // the arrow keys.
    spinner->setFocusPolicy(Qt::NoFocus);
    connect(spinner, qOverload<int>(&QSpinBox::valueChanged), field,
            [field](int value) { field->setText(QString::number(value)); });
    // The field carries a pointer to its partner, which lets one eventFilter serve all pairs
    // without a table. It is stored as a QObject pointer because eventFilter reads it back as that
    // type.
    field->setProperty("spinner", QVariant::fromValue(static_cast<QObject*>(spinner)));
    field->installEventFilter(this);
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // An object without the property gives a null pointer here, so its keys pass on untouched.
        auto* spinner = qobject_cast<QSpinBox*>(watched->property("spinner").value<QObject*>());
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (spinner != nullptr && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // One step runs down the whole chain: Up in edt_PadSpace steps ud_PadSpace, its
            // valueChanged rewrites the field, and the field's textChanged sets Options.PadSpaces.
            // The spinner stops at the ends of its range.
            spinner->stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tfrm_Main::FormCreate(const QString& exeDir) {
    for (QWidget* button : FileButtons()) button->setEnabled(true);
    ui_->bb_Start->setEnabled(true);
    ui_->bb_ShowErrors->setEnabled(false);

    SetActionLine(QStringLiteral("No translation started."), ToQColor(StatusColour::Teal));
    SetStatusLine(QStringLiteral("No translation started."), ToQColor(StatusColour::Maroon));

    SetUpHistory(exeDir);
    ui_->cbx_SourceFile->setEditText(kPromptEntry);
    ui_->edt_SourceOTL->setText(QStringLiteral("<INTERNAL 8080 SAMPLE>"));
    ui_->edt_DestOTL->setText(kBuiltinDestinationName);
    const UserSettings& settings = UserSettings::Current();
    // A problem with the settings is reported once the event loop runs, so that the constructor is
    // not held up by a modal box over an unfinished window.
    if (!settings.Problem().isEmpty())
        QTimer::singleShot(0, this,
                           [this, message = settings.Problem()] { ShowErrorBox(this, message.toStdU16String()); });
    ui_->cb_ExtendedSyntax->setChecked(settings.Value(kExtendedSyntaxKey, false).toBool());
    // Any stored text other than "zilog", and a missing one too, selects the first entry, which
    // stands for Macro80.
    ui_->cbx_Target->setCurrentIndex(settings.Value(kTargetKey).toString() == QStringLiteral("zilog") ? 1 : 0);
    ui_->cb_Verify->setChecked(settings.Value(kVerifyKey, false).toBool());
    ui_->cb_Prove->setChecked(settings.Value(kProveKey, false).toBool());
    // Comes after PairSpinner has set the ranges, so a stored number outside them is clamped when
    // it is restored.
    RestoreOptions(settings);
    setWindowTitle(QStringLiteral("8080-to-Z80 Translator Test Program  ver. ") + versionText_);
    // The folders last used, while they exist.
    SourceDir = ExeDir;
    ListingDir = ExeDir;
    for (auto [folder, key] : {std::pair{&SourceDir, kSourceFolderKey}, std::pair{&ListingDir, kListingFolderKey}}) {
        const QString remembered = settings.Value(key).toString();
        // A folder deleted or unmounted since the last session is passed over, and the dialogs
        // start in the program's folder instead.
        if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) *folder = remembered;
    }

    const QStringList sourceFilters = {QStringLiteral("MACRO-80 Sourcefiles (*.asm)"), kAllFiles};
    dlg_LoadSourceFile = std::make_unique<QFileDialog>(this, QStringLiteral("Load New Source File..."));
    SetUpFileDialog(*dlg_LoadSourceFile, false, sourceFilters, QStringLiteral("asm"));
    dlg_SaveSourceFile = std::make_unique<QFileDialog>(this, QStringLiteral("Save Current Source File..."));
    SetUpFileDialog(*dlg_SaveSourceFile, true, sourceFilters, QStringLiteral("asm"));
    const QStringList listingFilters = {QStringLiteral("Opcode Translation Listings (*.otl)"), kAllFiles};
    // The two listing dialogs have no title yet: source and destination share them, and
    // ListingCommand sets the title for each use.
    dlg_LoadOTL = std::make_unique<QFileDialog>(this);
    SetUpFileDialog(*dlg_LoadOTL, false, listingFilters, QStringLiteral("otl"));
    dlg_SaveOTL = std::make_unique<QFileDialog>(this);
    SetUpFileDialog(*dlg_SaveOTL, true, listingFilters, QStringLiteral("otl"));
    dlg_SaveConversion = std::make_unique<QFileDialog>(this);
    SetUpFileDialog(*dlg_SaveConversion, true, {QStringLiteral("Z80 Assembler Source File (*.mac)"), kAllFiles}, {});
    dlg_SaveProgram = std::make_unique<QFileDialog>(this, QStringLiteral("Save Program..."));
    SetUpFileDialog(*dlg_SaveProgram, true, kProgramFilters, QStringLiteral("com"));

    // Handlers run on a change, so a control whose restored value equals its initial one has
    // called none. This line and the calls below bring Options and the enabled states in line with
    // the controls in every case.
    ui_->cb_VarsToo->setEnabled(ui_->cb_UpCase->isChecked());
    rb_FixedCommentClick();
    edt_AppendTabChange();
    edt_FixedTabPosChange();
    edt_PadSpaceChange();
    UnsavedDataFlag = false;
}

void Tfrm_Main::SetUpHistory(const QString& exeDir) {
    SourceHistory.Add(kSampleEntry.toStdU16String());
    // ExeDir ends in a slash from here on; file names are appended to it without one, here and in
    // HistoryFilePath.
    ExeDir = (exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : exeDir) + QLatin1Char('/');
    HistoryFile = HistoryFilePath(ExeDir);
    // A history that an earlier version kept beside the program moves over once.
    const QString besideProgram = ExeDir + kHistoryFileName;
    // The move needs three things: the history belongs elsewhere, nothing is there yet, and a
    // regular file lies beside the program. A history already in place is therefore not
    // overwritten by an old one.
    if (HistoryFile != besideProgram && !QFileInfo::exists(HistoryFile) && QFileInfo(besideProgram).isFile()) {
        QDir().mkpath(QFileInfo(HistoryFile).absolutePath());
        // Renaming fails where the program's folder cannot be changed. The copy then leaves the
        // old file behind, which does no harm, as later starts find the new one and skip this
        // block.
        if (!QFile::rename(besideProgram, HistoryFile)) QFile::copy(besideProgram, HistoryFile);
    }
    // A first start has no history file. That is no error, and the prompt and the sample entry
    // stay in the box.
    if (!QFileInfo::exists(HistoryFile)) return;
    try {
        // Restricting the read to a regular file avoids waiting on a FIFO that may lie under this
        // name.
        SourceHistory.LoadFromFile(HistoryFile.toStdU16String(), ReadFrom::RegularFileOnly);
    } catch (const FileError& error) {
        // An unreadable history costs this session's history, not the program nor the
        // file: the window opens, the file stays as it is, and the event loop reports
        // the error once it runs.
        historyUnreadable_ = true;
        QTimer::singleShot(0, this, [this, message = error.Message()] {
            ShowErrorBox(this, ErrorBoxText(message).toStdU16String() +
                                   u"\nThe history file is left as it is; files opened now are not added to it.");
        });
        return;
    }
    // An empty history file leaves the list without a single entry; the sample is put back so that
    // the box still offers something.
    if (SourceHistory.Count() == 0) {
        SourceHistory.Clear();
        SourceHistory.Add(kSampleEntry.toStdU16String());
    }
}

namespace {

// The remembered layout options: each control's name and its key.
constexpr std::pair<const char*, const char*> kRememberedChecks[] = {
    {"cb_UpCase", "options/upperCase"},
    {"cb_VarsToo", "options/variablesToo"},
    {"rb_AppendComment", "options/appendedComment"},
    {"cb_ShowFiles", "options/showFiles"},
};
// The first strings in both tables are object names from the form, which RestoreOptions looks up
// with findChild and relies on finding. A control renamed in the form has to be renamed here as
// well.
constexpr std::pair<const char*, const char*> kRememberedSpinners[] = {
    {"ud_FixedTabPos", "options/commentColumn"},
    {"ud_AppendTab", "options/appendTabs"},
    {"ud_PadSpace", "options/padSpaces"},
};

}  // namespace

// The layout options as they were left, and from now on each change kept for the
// next start; the controls' own handlers update TranslationOptions.
void Tfrm_Main::RestoreOptions(const UserSettings& settings) {
    // The pair of comment buttons is remembered through rb_AppendComment alone, since the two
    // exclude each other.
    for (const auto& [name, key] : kRememberedChecks) {
        auto* control = findChild<QAbstractButton*>(QLatin1String(name));
        // Without a stored value the control keeps the state the form gave it. The value is set
        // before the connection below is made, so restoring it does not write it back.
        if (settings.Contains(QLatin1String(key))) control->setChecked(settings.Value(QLatin1String(key)).toBool());
        connect(control, &QAbstractButton::toggled, this,
                [key = QString::fromLatin1(key)](bool on) { RememberSetting(key, on); });
    }
    for (const auto& [name, key] : kRememberedSpinners) {
        auto* control = findChild<QSpinBox*>(QLatin1String(name));
        // Setting the spinner is enough: its field and the option follow through the connections
        // made in PairSpinner and the constructor.
        if (settings.Contains(QLatin1String(key))) control->setValue(settings.Value(QLatin1String(key)).toInt());
        connect(control, qOverload<int>(&QSpinBox::valueChanged), this,
                [key = QString::fromLatin1(key)](int value) { RememberSetting(key, value); });
    }
}

// These options apply from the next run on, and are remembered for the next start.
void Tfrm_Main::cb_ExtendedSyntaxClick(bool on) {
    Options.ExtendedSyntax = on;
    RememberSetting(kExtendedSyntaxKey, on);
}

// The target comes with its own built-in destination listing; a listing the user
// loaded or edited stays as it is.
void Tfrm_Main::cbx_TargetChange(int index) {
    // An index of 1 is Zilog; any other, including -1 for no selection, is Macro80.
    const TargetAssembler target = index == 1 ? TargetAssembler::Zilog : TargetAssembler::Macro80;
    if (target == Options.Target) return;
    // Options.Target still holds the old target here, and FollowTarget is given both, so the
    // assignment has to come after this line.
    if (ui_->edt_DestOTL->text() == kBuiltinDestinationName) FollowTarget(DestinationListing, Options.Target, target);
    Options.Target = target;
    // FormCreate compares the stored text with "zilog", so the two places have to keep the same
    // spelling.
    RememberSetting(kTargetKey, target == TargetAssembler::Zilog ? QStringLiteral("zilog") : QStringLiteral("m80"));
}

void Tfrm_Main::cb_VerifyClick(bool on) {
    Options.Verify = on;
    RememberSetting(kVerifyKey, on);
}

// Proving is no member of Options: bb_StartClick reads the check box itself. Switching it
// therefore does not mark an existing translation as out of date.
void Tfrm_Main::cb_ProveClick(bool on) { RememberSetting(kProveKey, on); }

void Tfrm_Main::SetUpResizing() {
    // The form's designed size is the smallest allowed; the shares below add room to that layout
    // and never have to squeeze it.
    setMinimumSize(size());
    auto* anchoring = new Anchoring(this);
    for (QWidget* field : {static_cast<QWidget*>(ui_->cbx_SourceFile), static_cast<QWidget*>(ui_->edt_SourceOTL),
                           static_cast<QWidget*>(ui_->edt_DestOTL), static_cast<QWidget*>(ui_->lbl_Notice),
                           static_cast<QWidget*>(ui_->GroupBox1)})
        anchoring->Follow(field, kStretches, kStays);
    for (QWidget* button : {ui_->bb_LoadSourceFile, ui_->bb_SaveSourceFile, ui_->bb_LoadSourceOTL,
                            ui_->bb_SaveSourceOTL, ui_->bb_LoadDestinationOTL, ui_->bb_SaveDestinationOTL})
        anchoring->Follow(button, kFollowsFarEdge, kStays);
    anchoring->Follow(ui_->GroupBox2, kStretches, kStretches);
    // The two listings divide added width evenly. With 100 pixels more, the left one grows by 50,
    // and the right one moves by 50 and grows by 50, so the gap between them stays the same.
    anchoring->Follow(ui_->mm_SourceOTL, Share{0, 0.5}, kStretches);
    anchoring->Follow(ui_->mm_DestinationOTL, Share{0.5, 0.5}, kStretches);
    anchoring->Follow(ui_->GroupBox3, kFollowsFarEdge, kStays);
    anchoring->Follow(ui_->lbl_StatusHeading, kFollowsFarEdge, kFollowsFarEdge);
    anchoring->Follow(ui_->GroupBox4, kFollowsFarEdge, kFollowsFarEdge);
    const QSize remembered = UserSettings::Current().Value(kMainSizeKey).toSize();
    // Nothing remembered, or something that is not a size, leaves the designed size in place.
    if (!remembered.isValid()) return;
    QSize room = remembered;
    // The size may come from a larger screen: 3000 by 1500 remembered becomes 1920 by 1040 where
    // that is all the work area offers.
    if (const QScreen* shown = screen()) room = room.boundedTo(shown->availableGeometry().size());
    // The minimum is applied last and wins, even over a screen smaller than the form.
    resize(room.expandedTo(minimumSize()));
}

void Tfrm_Main::FormClose() {
    // A window closed during a run can be closed again before the run ends; the second time finds
    // its work done.
    if (closed_) return;
    // Set before the writing starts, so a history that fails to save is not tried, and reported, a
    // second time.
    closed_ = true;
    RememberSetting(kMainSizeKey, size());
    if (frm_OutputFiles != nullptr) frm_OutputFiles->RememberSize();
    RememberSetting(kSourceFolderKey, SourceDir);
    RememberSetting(kListingFolderKey, ListingDir);
    // The settings are written out before the history is touched, so an error in saving the
    // history cannot cost them.
    UserSettings::Current().Sync();
    // A history that could not be read is no one's to overwrite; nor is one that is no
    // regular file (a FIFO would wait for a reader).
    if (historyUnreadable_) return;
    const QFileInfo history(HistoryFile);
    // A missing file passes this test and is created below; something other than a file under this
    // name is left alone.
    if (history.exists() && !history.isFile()) return;
    // The file holds the paths alone: the prompt and the sample entry name no file.
    LineList paths(LineList::Form::Items);
    for (const std::u16string& entry : SourceHistory.Items())
        if (!IsSpecialEntry(entry)) paths.Add(entry);
    QDir().mkpath(history.absolutePath());
    // A failure is thrown as a FileError to closeEvent, which shows it and still ends the program.
    paths.SaveToFile(HistoryFile.toStdU16String());
}

// Closing asks first about a translation not saved yet and about edits to the source,
// as opening another source does; then it writes the history at once; during a run the
// program ends when the run returns.
void Tfrm_Main::closeEvent(QCloseEvent* event) {
    // The translation comes first, then the source, and a stop at either keeps the window open.
    // Once closed_ is set or a run is going, no question is asked.
    if (!closed_ && !running_ && ((UnsavedDataFlag && !KeepUnsavedTranslation()) || !KeepSourceEdits())) {
        event->ignore();
        return;
    }
    event->accept();
    try {
        FormClose();
    } catch (const FileError& error) {
        // The history could not be written: say so, and end all the same.
        ShowErrorBox(this, error.Message());
    }
    if (running_)
        quitAfterRun_ = true;
    else
        QCoreApplication::quit();
}

// Serves both radio buttons and the start-up: it reads the two states afresh instead of relying on
// which button called it.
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
    // Operands are put in upper case just along with opcodes. Unchecking the box sends its own
    // signal, which clears Options.UpperCaseOperands too.
    if (!ui_->cb_VarsToo->isEnabled()) ui_->cb_VarsToo->setChecked(false);
}

// Text that is no number would give 0 in these three handlers; the fields are read-only and filled
// from the spinners, so they hold numbers.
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
    // The key arrives here when the focused control has not accepted it. Both the main Enter key
    // and the one on the keypad count.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            // A focused button, which includes check boxes and radio buttons, is pressed in place
            // of Start, so Enter acts on what the user has selected.
            button->animateClick();
        } else if (ui_->bb_Start->isEnabled()) {
            ui_->bb_Start->animateClick();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Source files and history -------------------------------------------------------

bool ListContains(const QString& text, const LineList& list) {
    // Converted once before the loop, since the list stores UTF-16 strings.
    const std::u16string wanted = text.toStdU16String();
    for (int i = 0; i < list.Count(); ++i)
        if (EqualIgnoringAsciiCase(list.Strings(i), wanted)) return true;
    return false;
}

// Keeps the final slash: "/home/me/a.asm" gives "/home/me/". A name without a slash gives an empty
// text, as lastIndexOf returns -1 and left(0) takes nothing. Callers cut off this length to get
// the bare file name.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

QMessageBox::StandardButton Tfrm_Main::ConfirmSave(const QString& what) {
    return CurrentDialogs().Ask(this, QStringLiteral("OK to save ") + what + QStringLiteral("?"));
}

// True lets the caller go on, false makes it stop. Anything but Yes or No, such as closing the
// question, counts as a stop.
bool Tfrm_Main::KeepUnsavedTranslation() {
    switch (ConfirmSave(QStringLiteral("Unsaved translation"))) {
        case QMessageBox::Yes: frm_OutputFiles->bb_SaveOutputClick(); return true;
        case QMessageBox::No: return true;
        default: return false;
    }
}

// Uses the same answer as KeepUnsavedTranslation, but without edits it returns true at once and
// asks nothing.
bool Tfrm_Main::KeepSourceEdits() {
    if (!frm_OutputFiles->SourceEdited()) return true;
    switch (ConfirmSave(QStringLiteral("edited source"))) {
        // The result of the save is passed on, so a user who answers Yes and then cancels the file
        // dialog also stops what was about to replace the edits.
        case QMessageBox::Yes: return SaveSourceAs();
        case QMessageBox::No: return true;
        default: return false;
    }
}

// Adds a path to the history unless it is there already, and shows it in the box.
void Tfrm_Main::RememberSourceFile(const QString& path) {
    // For a path already in the list the function ends here and leaves the box as it is.
    if (ListContains(path, SourceHistory)) return;
    SourceHistory.Add(path.toStdU16String());
    // The new entry was added at the end, so the last index is its own. Selecting it matters
    // because SelectedSourceFile goes by the index and not by the text in the box.
    ui_->cbx_SourceFile->setCurrentIndex(SourceHistory.Count() - 1);
    ui_->cbx_SourceFile->setEditText(path);
}

// The result can also be the prompt or the sample entry, which are no paths; ProveTranslation
// therefore checks that it names a file before using its folder.
QString Tfrm_Main::SelectedSourceFile() const {
    return QString::fromStdU16String(SourceHistory.Strings(ui_->cbx_SourceFile->currentIndex()));
}

void Tfrm_Main::OpenSourceFile(const QString& path) {
    // Loaded before anything else changes: if reading throws, the old translation, the labels and
    // the flags still belong together.
    frm_OutputFiles->SourceText.LoadFromFile(path.toStdU16String(), ReadFrom::RegularFileOnly);
    frm_OutputFiles->OutputText.Clear();
    frm_OutputFiles->ShowSourceFile(path);
    SourceDir = FolderOf(path);
    frm_OutputFiles->EnableSaveOutput(false);
    ui_->bb_Start->setEnabled(true);
    ui_->bb_ShowErrors->setEnabled(false);
    SetActionLine(QStringLiteral("Successfully opened file %1 (%2 lines).")
                      .arg(path.mid(FolderOf(path).size()))
                      .arg(frm_OutputFiles->SourceText.Count()),
                  ToQColor(StatusColour::Teal));
    SetStatusLine(QStringLiteral("No translation started."), ToQColor(StatusColour::Maroon));
    // Two zeros hide the hint, which spoke of the source shown before.
    ShowExtendedSyntaxHint(0, 0);
    RememberSourceFile(path);
    // The text has just changed by loading, and this makes it count as unedited, so
    // KeepSourceEdits does not ask about it.
    frm_OutputFiles->MarkSourceSaved();
    WatchSource(path);
    UnsavedDataFlag = false;
    // Memory is set aside now, sized by the lines and characters of this source, and bb_StartClick
    // releases it just before the run that needs it.
    heapReserve_.Prepare(HeapReserve::RunBytes(static_cast<std::size_t>(frm_OutputFiles->SourceText.Count()),
                                               frm_OutputFiles->SourceText.Characters()));
}

void Tfrm_Main::NoteChangedOptions() {
    if (running_ || frm_OutputFiles == nullptr || frm_OutputFiles->OutputText.Count() == 0) return;
    // Compared by value and not by the event: an option changed and then put back to what the run
    // used raises no note. The listings are compared by their revision numbers, which avoids
    // comparing their texts.
    if (Options == translatedWith_ && SourceListing.Revision() == translatedListings_[0] &&
        DestinationListing.Revision() == translatedListings_[1])
        return;
    SetStatusLine(QStringLiteral("The options changed since this translation; F5 translates with them."),
                  ToQColor(StatusColour::Maroon));
}

// At most one file is watched, so the previous one is dropped first. An empty path ends the watch
// altogether.
void Tfrm_Main::WatchSource(const QString& path) {
    if (!sourceWatcher_.files().isEmpty()) sourceWatcher_.removePaths(sourceWatcher_.files());
    watchedSource_ = path;
    if (!path.isEmpty()) sourceWatcher_.addPath(path);
}

void Tfrm_Main::SourceChangedOnDisk() {
    // The timer may still fire after the watch was ended; there is nothing to read then.
    if (watchedSource_.isEmpty()) return;
    // A file replaced by a rename (as editors save) is watched no more: watched again.
    if (!sourceWatcher_.files().contains(watchedSource_)) sourceWatcher_.addPath(watchedSource_);
    // A source that was deleted or moved away leaves the text in the window as it is.
    if (!QFileInfo::exists(watchedSource_)) return;
    if (running_) {
        // The run reads the source text, so it must not change now. The timer starts again and
        // comes back every 200 ms until the run is over.
        sourceSettles_.start();  // read once the run is over
        return;
    }
    const QString name = watchedSource_.mid(FolderOf(watchedSource_).size());
    // Without edits the file is read again unasked. With edits, any answer but Yes keeps the text
    // in the window.
    if (frm_OutputFiles->SourceEdited() &&
        CurrentDialogs().Ask(this,
                             QStringLiteral("%1 changed on disk. Read it again and drop your edits?").arg(name)) !=
            QMessageBox::Yes)
        return;
    frm_OutputFiles->SourceText.LoadFromFile(watchedSource_.toStdU16String(), ReadFrom::RegularFileOnly);
    frm_OutputFiles->MarkSourceSaved();
    SetActionLine(QStringLiteral("%1 changed on disk and was read again (%2 lines).")
                      .arg(name)
                      .arg(frm_OutputFiles->SourceText.Count()),
                  ToQColor(StatusColour::Teal));
    // The old translation is kept, as it may not be saved yet; the status line says that it no
    // longer fits the source.
    if (frm_OutputFiles->OutputText.Count() > 0)
        SetStatusLine(QStringLiteral("The translation is of the old source; F5 translates again."),
                      ToQColor(StatusColour::Maroon));
}

void Tfrm_Main::bb_LoadSourceFileClick() {
    if (running_) return;
    // Both questions come before the file dialog, so a user who wants to keep something is not
    // made to choose a file for nothing.
    if (UnsavedDataFlag && !KeepUnsavedTranslation()) return;
    if (!KeepSourceEdits()) return;
    dlg_LoadSourceFile->setDirectory(SourceDir);
    const std::optional<QString> path = CurrentDialogs().ChooseFile(*dlg_LoadSourceFile);
    if (!path) return;
    LoadSourceFileName = *path;
    OpenSourceFile(*path);
}

void Tfrm_Main::bb_SaveSourceFileClick() {
    if (running_) return;
    SaveSourceAs();
}

// Returns false when no file is chosen, which KeepSourceEdits takes as a stop; a failed write
// throws instead.
bool Tfrm_Main::SaveSourceAs() {
    dlg_SaveSourceFile->setDirectory(SourceDir);
    const std::optional<QString> path = CurrentDialogs().ChooseFile(*dlg_SaveSourceFile);
    if (!path) return false;
    WatchSource({});  // the program's own save is no change from outside
    frm_OutputFiles->SourceText.SaveToFile(path->toStdU16String());
    frm_OutputFiles->MarkSourceSaved();
    // Watching begins again after the write and on the chosen path, which may differ from the one
    // watched before.
    WatchSource(*path);
    RememberSourceFile(*path);
    frm_OutputFiles->ShowSourceFile(*path);
    frm_OutputFiles->EnableSaveOutput(false);
    ui_->bb_Start->setEnabled(true);
    ui_->bb_ShowErrors->setEnabled(true);
    SetActionLine(QStringLiteral("Source File Saved."), ToQColor(StatusColour::Teal));
    SourceDir = FolderOf(*path);
    return true;
}

void Tfrm_Main::cbx_SourceFileCloseUp() {
    // Opening a file while a translation runs would pull its source away under it.
    if (running_) return;
    const int index = ui_->cbx_SourceFile->currentIndex();
    if (index < 0) return;
    const QString entry = QString::fromStdU16String(SourceHistory.Strings(index));
    // Both entries name no file, so choosing one leaves the current source open.
    if (entry == kSampleEntry || entry == kPromptEntry) return;
    // The question about the translation is asked when three things hold: the entry differs from
    // the file last opened through the dialog or a drop, a translation is shown, and it is
    // unsaved.
    if (entry.compare(LoadSourceFileName, Qt::CaseInsensitive) != 0 && !LoadSourceFileName.isEmpty() &&
        frm_OutputFiles->OutputText.Count() > 0 && UnsavedDataFlag && !KeepUnsavedTranslation())
        return;
    if (!KeepSourceEdits()) return;
    OpenSourceFile(entry);
}

void Tfrm_Main::dragEnterEvent(QDragEnterEvent* event) {
    // Just the first of several dragged files counts, and it has to be a local one. A drag that is
    // not accepted here brings no drop, so dropEvent can take the first URL without testing again.
    if (!running_ && event->mimeData()->hasUrls() && event->mimeData()->urls().constFirst().isLocalFile())
        event->acceptProposedAction();
}

void Tfrm_Main::dropEvent(QDropEvent* event) {
    const QString path = event->mimeData()->urls().constFirst().toLocalFile();
    event->acceptProposedAction();
    // childAt returns null over an empty part of the window; OpenDroppedFile accepts that as a
    // drop on no particular control.
    OpenDroppedFile(path, childAt(event->position().toPoint()));
}

void Tfrm_Main::OpenDroppedFile(const QString& path, QWidget* droppedOn) {
    // A run may have started between the drag entering the window and the drop.
    if (running_) return;
    const QFileInfo file(path);
    const auto within = [droppedOn](std::initializer_list<QWidget*> row) {
        // A drop on a text field lands on its viewport, which is a child of the field, so
        // ancestors are matched as well as the control itself.
        for (QWidget* widget : row)
            if (droppedOn != nullptr && (droppedOn == widget || widget->isAncestorOf(droppedOn))) return true;
        return false;
    };
    // A listing file is loaded as a listing when it falls on one of the two listing areas. Dropped
    // elsewhere it goes on to the lines below and opens as a source, like any other file.
    if (file.suffix().compare(QStringLiteral("otl"), Qt::CaseInsensitive) == 0) {
        const bool source = within({ui_->lbl_SourceOTLCaption, ui_->edt_SourceOTL, ui_->mm_SourceOTL});
        const bool destination = within({ui_->lbl_DestOTLCaption, ui_->edt_DestOTL, ui_->mm_DestinationOTL});
        if (source || destination) {
            LineList& listing = source ? SourceListing : DestinationListing;
            // A failed read throws here, before the name field and the folder have changed.
            listing.LoadFromFile(file.absoluteFilePath().toStdU16String(), ReadFrom::RegularFileOnly);
            (source ? ui_->edt_SourceOTL : ui_->edt_DestOTL)->setText(file.fileName());
            ListingDir = FolderOf(file.absoluteFilePath());
            return;
        }
    }
    if (UnsavedDataFlag && !KeepUnsavedTranslation()) return;
    if (!KeepSourceEdits()) return;
    LoadSourceFileName = file.absoluteFilePath();
    OpenSourceFile(file.absoluteFilePath());
}

// ---- Listing files -----------------------------------------------------------------------

void Tfrm_Main::ListingCommand(QFileDialog& dialog, const QString& title, LineList& listing, QLineEdit* nameField,
                               bool save) {
    // The run uses both listings, so neither may be loaded or saved through here until it has
    // ended.
    if (running_) return;
    dialog.setDirectory(ListingDir);
    dialog.setWindowTitle(title);
    const std::optional<QString> path = CurrentDialogs().ChooseFile(dialog);
    if (!path) return;
    if (save)
        listing.SaveToFile(path->toStdU16String());
    else
        listing.LoadFromFile(path->toStdU16String(), ReadFrom::RegularFileOnly);
    // Set after the file was read or written without an error. For the destination it also
    // replaces the built-in name, and from then on a change of target leaves that listing alone.
    nameField->setText(path->mid(FolderOf(*path).size()));
    ListingDir = FolderOf(*path);
}

void Tfrm_Main::bb_LoadSourceOTLClick() {
    ListingCommand(*dlg_LoadOTL, QStringLiteral("Load Source Translation listing..."), SourceListing,
                   ui_->edt_SourceOTL, false);
}

void Tfrm_Main::bb_SaveSourceOTLClick() {
    ListingCommand(*dlg_SaveOTL, QStringLiteral("Save Source Translation listing..."), SourceListing,
                   ui_->edt_SourceOTL, true);
}

void Tfrm_Main::bb_LoadDestinationOTLClick() {
    ListingCommand(*dlg_LoadOTL, QStringLiteral("Load Destination Translation library..."), DestinationListing,
                   ui_->edt_DestOTL, false);
}

void Tfrm_Main::bb_SaveDestinationOTLClick() {
    ListingCommand(*dlg_SaveOTL, QStringLiteral("Save Destination Translation listing..."), DestinationListing,
                   ui_->edt_DestOTL, true);
}

// ---- The translate command ---------------------------------------------------------------

namespace {

// The engine's host: it keeps what the run writes and shows it at most every 15 ms,
// and lets the window handle its events when the engine asks, once per line, but at
// most every few milliseconds: a pass of the event loop costs many times what a line
// does, and a click or a key waits no longer than that for its answer. The clock is
// read every few lines only, for reading it costs a good part of what a line does.
class MainWindowHost : public TranslationHost {
public:
    static constexpr int kPumpMs = 4;
    static constexpr unsigned kLinesPerLook = 16;

    explicit MainWindowHost(Tfrm_Main& window) : window_(window) {}

    // The setters just keep a copy of the text; labels are costly to update, so Show brings them
    // up to date at its own pace.
    void SetActionText(std::u16string_view text) override { action_.assign(text); }
    void SetStatusColour(StatusColour colour) override {
        statusColour_ = colour;
        statusChanged_ = true;
    }
    void SetStatusText(std::u16string_view text) override {
        status_.assign(text);
        statusChanged_ = true;
    }
    void ProcessMessages() override {
        // Calls 1 to 15 return here and the 16th looks at the clock, then the 32nd, and so on.
        if (++calls_ % kLinesPerLook != 0) return;
        const auto now = std::chrono::steady_clock::now();
        // If 16 lines take 1 ms, three looks in a row end here and roughly every fourth one lets
        // the window handle its events.
        if (now - pumped_ < std::chrono::milliseconds(kPumpMs)) return;
        pumped_ = now;
        // The labels are refreshed before the events are handled, so that the same pass can paint
        // them.
        if (now - shown_ >= std::chrono::milliseconds(MemoBinding::kCatchUpMs)) Show(now);
        // Clicks, keys and even closing the window are handled inside this call, in the middle of
        // the run; handlers that could disturb it test running_.
        QCoreApplication::processEvents();
    }

    // Brings the display lines up to date.
    void Show(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
        shown_ = now;
        if (!action_.empty()) window_.SetActionLine(QString::fromStdU16String(action_), ToQColor(StatusColour::Green));
        if (statusChanged_) window_.SetStatusLine(QString::fromStdU16String(status_), ToQColor(statusColour_));
        // Cleared so that an unchanged status does not set the label again on the next refresh.
        statusChanged_ = false;
    }

private:
    Tfrm_Main& window_;
    std::u16string action_, status_;
    StatusColour statusColour_ = StatusColour::Maroon;
    bool statusChanged_ = false;
    unsigned calls_ = 0;
    // Both times start at the clock's zero point and thus long in the past, so the first look
    // finds a refresh and an event pass due.
    std::chrono::steady_clock::time_point shown_{}, pumped_{};
};

}  // namespace

std::vector<QWidget*> Tfrm_Main::FileButtons() const {
    return {ui_->bb_LoadSourceFile, ui_->bb_SaveSourceFile,     ui_->bb_LoadSourceOTL,
            ui_->bb_SaveSourceOTL,  ui_->bb_LoadDestinationOTL, ui_->bb_SaveDestinationOTL};
}

// Show Errors is left out, because whether it may be used depends on the entries and not just on
// the run having ended.
void Tfrm_Main::SetCommandButtonsEnabled(bool enabled) {
    for (QWidget* button : FileButtons()) button->setEnabled(enabled);
    frm_OutputFiles->EnableSaveOutput(enabled);
    ui_->bb_Start->setEnabled(enabled);
}

void Tfrm_Main::bb_StartClick() {
    // A second start can arrive while this one handles events, through the key or the hint's link;
    // it is dropped.
    if (running_) return;
    running_ = true;
    // Gives back the memory set aside by OpenSourceFile, so that the run can use it.
    heapReserve_.Release();
    SetCommandButtonsEnabled(false);
    ui_->bb_ShowErrors->setEnabled(false);
    ShowExtendedSyntaxHint(0, 0);
    SetActionLine(QStringLiteral("Translating..."), ToQColor(StatusColour::Green));
    // Paints the disabled buttons and the new text before the work begins; a short run might
    // otherwise never show them.
    QCoreApplication::processEvents();

    // A new run of the same source keeps the place the user was reading.
    QPlainTextEdit* sourceText = frm_OutputFiles->ui()->mm_Source;
    const QTextCursor readingAt = sourceText->textCursor();
    // Kept along with the cursor, since setting the cursor later can scroll the text to a
    // different place.
    const int readingTop = sourceText->verticalScrollBar()->value();

    // The marks and positions of the last run point into a text that is about to be replaced, so
    // they go before the first new line is written.
    frm_OutputFiles->ForgetRunResults();
    proof_.reset();
    frm_OutputFiles->ui()->mm_Dest->ReserveLines(frm_OutputFiles->SourceText.Count() + 1);
    LineList& errors = dlg_ErrorList->ErrorList;
    errors.Clear();
    MainWindowHost host(*this);
    TranslationRun run(
        {frm_OutputFiles->SourceText, frm_OutputFiles->OutputText, SourceListing, DestinationListing, errors}, Options,
        host);
    run.PassMessagesWhileLooking(true);
    Translator& translator = run.Engine();
    std::vector<int> lineStarts;
    translator.RecordLineStarts(&lineStarts);
    translator.RecordEntryPlaces(&dlg_ErrorList->EntryPlaces);
    // The bytes of each translated statement, for the output window's bytes column when
    // it is shown (it asks for them when it is turned on later).
    std::vector<StatementBytes> statements;
    if (frm_OutputFiles->ShowBytes1->isChecked()) translator.RecordStatementBytes(&statements);
    try {
        run.TranslateWhole();
        // Inside the same try block, as proving can run out of memory too and must then unlock the
        // window in the same way.
        if (ui_->cb_Prove->isChecked()) ProveTranslation(lineStarts, translator, statements);
    } catch (...) {
        // A run that cannot go on (the memory is full) must not leave the window locked.
        SetCommandButtonsEnabled(true);
        // Cleared before the exception goes on, or each later command would take the run for still
        // going.
        running_ = false;
        throw;
    }
    // The host shows texts at intervals, so the last ones the engine set may not be on display
    // yet.
    host.Show();
    // Showing lines costs more than translating them, so the texts lag behind the run:
    // they take the rest in batches, and the window answers between two of them as
    // often as the texts took a batch during the run.
    QElapsedTimer sincePass;
    sincePass.start();
    for (bool waiting = true; waiting;) {
        waiting = frm_OutputFiles->OutputView->FlushBatch();
        // The call stands to the left of the ||, so this view takes its batch in every round; the
        // other way round, a waiting output view would keep the error list from being served. The
        // loop ends once neither has lines left.
        waiting = dlg_ErrorList->ErrorView->FlushBatch() || waiting;
        if (waiting && sincePass.elapsed() >= MemoBinding::kCatchUpMs) {
            QCoreApplication::processEvents();
            sincePass.restart();
        }
    }
    // The results refer to lines of the texts, so they are handed over after both views hold all
    // their lines. The vectors are moved and must not be used below.
    frm_OutputFiles->ShowRunResults(std::move(lineStarts), dlg_ErrorList->EntryPlaces, std::move(statements));
    sourceText->setTextCursor(readingAt);
    sourceText->verticalScrollBar()->setValue(readingTop);

    // The list may hold notes after the error entries: Show Errors offers them too, but
    // only error entries count; verification failures are counted on their own.
    if (translator.ErrorCount() > 0)
        SetStatusLine(QString::number(translator.ErrorCount()) + QStringLiteral(" Translation Errors!"),
                      ToQColor(StatusColour::Red));
    // From here on texts are appended to what the status line shows, so errors, verification and
    // proof can all be read in one line.
    if (Options.Verify) {
        const Translator::VerificationCounts& counts = translator.Verification();
        // Lines not verified are no failure, but the status says how many there are.
        const QString unverified = counts.notVerifiable > 0
                                       ? QStringLiteral(" %1 not verified.").arg(counts.notVerifiable)
                                       : QString();
        // With 120 lines verified and 3 not verified, "120 lines verified. 3 not verified." is
        // added. This case keeps the label's present colour, so the red set for translation errors
        // is not lost.
        if (counts.differing > 0)
            SetStatusLine(ui_->lbl_Status->text() + QStringLiteral("  ") + QString::number(counts.differing) +
                              QStringLiteral(" Verification Failures!") + unverified,
                          ToQColor(StatusColour::Red));
        else
            SetStatusLine(ui_->lbl_Status->text() + QStringLiteral("  ") + QString::number(counts.verified) +
                              QStringLiteral(" lines verified.") + unverified,
                          ui_->lbl_Status->palette().color(QPalette::WindowText));
    }
    // As with verification, a success keeps the present colour and a failure turns the line red.
    if (proof_)
        SetStatusLine(ui_->lbl_Status->text() + QStringLiteral("  ") + QString::fromStdString(proof_->summary),
                      proof_->proved ? ui_->lbl_Status->palette().color(QPalette::WindowText)
                                     : ToQColor(StatusColour::Red));
    // A program can be saved from the result of a proof, so the command is off after a run without
    // one.
    frm_OutputFiles->SaveProgram1->setEnabled(proof_ != nullptr);
    if (const ExtendedSyntaxHint& hint = run.Hint(); hint.flagged > 0)
        ShowExtendedSyntaxHint(static_cast<int>(hint.read), static_cast<int>(hint.flagged));
    if (errors.Count() > 0) ui_->bb_ShowErrors->setEnabled(true);
    // Records what this translation was made with; NoteChangedOptions measures later changes
    // against it.
    translatedWith_ = Options;
    translatedListings_[0] = SourceListing.Revision();
    translatedListings_[1] = DestinationListing.Revision();
    SetCommandButtonsEnabled(true);
    UnsavedDataFlag = frm_OutputFiles->OutputText.Count() > 0;
    if (ui_->cb_ShowFiles->isChecked()) bb_ShowTextClick();
    // Cleared at the very end, so that no handler sees a finished run while results are still
    // being handed over.
    running_ = false;
    if (quitAfterRun_) QCoreApplication::quit();
}

void Tfrm_Main::ProveTranslation(const std::vector<int>& lineStarts, const Translator& translator,
                                 std::vector<StatementBytes>& statements) {
    // INCLUDE reads beside the source file, and nothing else; the sample has no folder.
    const QString source = SelectedSourceFile();
    assembly::IncludeReader include;
    // If the selected entry is no file, the reader stays empty and INCLUDE has no folder to read
    // from.
    if (QFileInfo(source).isFile()) include = FilesBeside(QFileInfo(source).absolutePath().toStdU16String());
    // The rows serve the bytes column and a saved listing, both wanted after the run too.
    proof_ = std::make_unique<assembly::ProofResult>(assembly::ProveProgram(
        {frm_OutputFiles->SourceText, frm_OutputFiles->OutputText, lineStarts, translator, SourceListing,
         DestinationListing, Options, std::nullopt, include, true}));
    LineList& errors = dlg_ErrorList->ErrorList;
    // Each entry added to the list gets its place at the same index, because the error list finds
    // the place by the number of the chosen line.
    for (const assembly::ProofEntry& entry : proof_->entries) {
        errors.Add(std::string_view(assembly::ErrorListEntry(entry)));
        // An entry without a translation line of its own takes the first one that belongs to its
        // source line. If there is none either, a negative result becomes 0.
        const int outputLine = entry.translationLine >= 0
                                   ? entry.translationLine
                                   : std::max(0, proof_->lineMap.FirstTranslationLineOf(entry.line));
        dlg_ErrorList->EntryPlaces.push_back(
            {entry.line, outputLine,
             entry.kind == assembly::ProofEntryKind::Differs ? EntryKind::Differs : EntryKind::Error});
    }
    errors.Add(std::string_view(assembly::ErrorListSummary(*proof_)));
    // The summary needs a place as well, to keep places and lines in step; it is a note and stands
    // for no statement.
    dlg_ErrorList->EntryPlaces.push_back({0, 0, EntryKind::Note});
    // Replaces the bytes recorded by the run with those of the proof when the column is shown.
    if (frm_OutputFiles->ShowBytes1->isChecked()) statements = assembly::ProofStatementBytes(*proof_);
}

void Tfrm_Main::SaveProgramClick() {
    if (!proof_) return;
    QFileDialog& dialog = *dlg_SaveProgram;
    const QString source = SelectedSourceFile();
    if (!source.isEmpty()) dialog.setDirectory(FolderOf(source));
    const std::optional<QString> chosen = CurrentDialogs().ChooseFile(dialog);
    if (!chosen) return;
    // The kind by the name's extension, else by the filter chosen.
    const QString extension = QFileInfo(*chosen).suffix().toLower();
    // Gives -1 when no known filter is selected. The loop below then decides by the extension:
    // "prog.lst" is written as a listing even with the HEX filter chosen, while "prog.xyz" keeps
    // the filter's kind.
    int kind = kProgramFilters.indexOf(dialog.selectedNameFilter());
    for (int k = 0; k < kProgramFilters.size(); ++k)
        if (kProgramFilters[k].contains(QStringLiteral("*.") + extension)) kind = k;
    std::string bytes;
    // The listing is the fourth filter and has no entry in kKinds; the first three stand there in
    // the same order as in kProgramFilters, and the two have to stay matched.
    if (kind == 3) {
        bytes = assembly::SideBySideListing(*proof_);
    } else {
        constexpr assembly::ProgramFileKind kKinds[] = {assembly::ProgramFileKind::Com,
                                                        assembly::ProgramFileKind::IntelHex,
                                                        assembly::ProgramFileKind::Binary};
        // A program not proved is written only when the user asks for the 8080 side's image.
        const bool image8080 =
            !proof_->proved &&
            CurrentDialogs().Ask(this, QStringLiteral("The program is not proved (") +
                                           QString::fromStdString(proof_->summary) +
                                           QStringLiteral("). Save the 8080 side's image all the same?")) ==
                QMessageBox::Yes;
        assembly::ProgramFile file = assembly::WriteProgramFile(*proof_, kKinds[std::max(0, kind)], image8080);
        // Declining the 8080 image ends the command quietly, before a refusal could be reported as
        // an error.
        if (!proof_->proved && !image8080) return;
        // A refusal is raised as an exception that names the file and the reason, and nothing has
        // been written at that point.
        if (!file.refusal.empty())
            throw std::runtime_error(QFileInfo(*chosen).fileName().toStdString() + " is not written: " + file.refusal);
        bytes = std::move(file.bytes);
    }
    // The file is opened after every check has passed, so a declined or refused save leaves an
    // existing file as it was.
    SaveBytesToFile(std::filesystem::path(chosen->toStdU16String()), bytes);
}

void Tfrm_Main::bb_ShowTextClick() {
    // All three calls are needed: the window may be hidden, covered by another, or visible without
    // having the keyboard.
    frm_OutputFiles->show();
    frm_OutputFiles->raise();
    frm_OutputFiles->activateWindow();
}

// A double-clicked entry closes the list and shows its line.
void Tfrm_Main::bb_ShowErrorsClick() {
    // Tells the list where the user is reading, so that it opens on the nearest entry.
    dlg_ErrorList->CurrentLine = frm_OutputFiles->ui()->mm_Source->textCursor().blockNumber();
    dlg_ErrorList->exec();
    // The list resets its choices each time it is shown, so what stands here comes from this
    // showing. Closing it without a choice matches neither case, and nothing more happens.
    if (dlg_ErrorList->ExtendedSyntaxChosen)
        TranslateWithExtendedSyntax();
    else if (dlg_ErrorList->ChosenLine >= 0)
        frm_OutputFiles->GoToSourceLine(dlg_ErrorList->ChosenLine, dlg_ErrorList->ChosenOutputLine);
}

void Tfrm_Main::ShowExtendedSyntaxHint(int read, int flagged) {
    const QString counted =
        QString::fromStdString(LinesReadText(static_cast<std::size_t>(read), static_cast<std::size_t>(flagged)));
    ui_->lbl_ExtendedSyntaxHint->setText(
        QStringLiteral("Extended syntax reads %1: <a href=\"#extended\">translate with it</a>").arg(counted));
    // Lines that were flagged but that extended syntax cannot read either give no hint: with read
    // at 0 both the label and the list's line are hidden.
    ui_->lbl_ExtendedSyntaxHint->setVisible(read > 0);
    // This can be called before the error list has been created; the label alone is updated then.
    if (dlg_ErrorList == nullptr) return;
    dlg_ErrorList->ShowExtendedSyntaxHint(read > 0 ? QStringLiteral("Extended syntax reads %1 below.").arg(counted)
                                                   : QString());
}

void Tfrm_Main::TranslateWithExtendedSyntax() {
    if (running_) return;
    // Checking the box sets Options.ExtendedSyntax through its handler before the run starts. The
    // choice is also remembered, just as if the user had clicked it.
    ui_->cb_ExtendedSyntax->setChecked(true);
    bb_StartClick();
}

void Tfrm_Main::bb_CloseButtonClick() { close(); }

}  // namespace mnemora
