// The error list window: one line for each invalid opcode of the last translation.
#pragma once

#include <QDialog>
#include <memory>

#include <vector>

#include "engine/Translator.h"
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
    // The source line of the entry the user double-clicked, which closes the list;
    // -1 when the list was closed otherwise. With it, the translation line of the
    // statement the entry names, or -1 when the list no longer tells it.
    int ChosenLine = -1;
    int ChosenOutputLine = -1;
    // Where the last run's entries point, one for each line of ErrorList as the run
    // wrote it.
    std::vector<EntryPlace> EntryPlaces;
    // The source line the user is at: the list opens with the cursor on its entry (the
    // first entry at or after it, else the last); -1 leaves the cursor where it was.
    int CurrentLine = -1;

    // Whether the user chose to translate again with extended syntax, which closes the list.
    bool ExtendedSyntaxChosen = false;
    // A line above the entries with a button that chooses extended syntax; an empty
    // text hides it.
    void ShowExtendedSyntaxHint(const QString& text);

    // The source line an entry names ("... at line N ..."), or -1.
    static int LineOfEntry(const QString& entry);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where the list first opens: where it covers the least of the texts' window.
    void PlaceBesideTexts();
    void SelectCurrentEntry();

    std::unique_ptr<Ui::Tdlg_ErrorList> ui_;
    bool shownBefore_ = false;
    QRect listPlace_;  // where the layout puts the entries
};

}  // namespace mnemora
