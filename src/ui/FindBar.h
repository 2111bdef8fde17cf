// The find bar under the texts: finds a word in the text that had the focus, marks
// every hit, and selects one hit after another; the keys are those of editors (Enter
// and F3 the next hit, Shift+Enter and Shift+F3 the one before, Esc closes).
#pragma once

#include <QList>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;

namespace Ui {
class FindBar;
}

namespace mnemora {

class FindBar : public QWidget {
    Q_OBJECT

public:
    // Hits beyond this many are found one by one but not counted.
    static constexpr int kMostCounted = 1000000;

    explicit FindBar(QWidget* parent = nullptr);
    ~FindBar() override;

    Ui::FindBar* ui() const { return ui_.get(); }

    // Opens the bar for `pane`: the pane's selection, when it lies on one line, becomes
    // the word to find; the field takes the focus with its text selected.
    void OpenFor(QPlainTextEdit* pane);
    // Selects the next (step 1) or previous (step -1) hit in the pane after or before
    // its cursor, round at either end; false when there is none (or no word).
    bool FindAgain(int step);
    // Hides the bar and gives the focus back to the pane, whose hit stays selected.
    void Close();
    // The pane the bar finds in (the last one it was opened for).
    QPlainTextEdit* Pane() const { return pane_; }
    // The hits of the pane that start between the document positions `from` and `to`,
    // to draw while the bar is open: only what is in view is marked, so that a text
    // with many hits carries few marks through its edits.
    QList<QTextEdit::ExtraSelection> HitMarks(int from, int to) const;
    // Finds the hits again, as after the pane's text changed: a long text a slice at a
    // time, so that the window stays responsive.
    void Refresh();
    // The same from the next turn of the event loop on, as after a run: the run's
    // command ends before the search takes its first slice.
    void RefreshSoon();
    // Forgets the hits until the next Refresh, as when the pane's text is replaced.
    void Forget();
    // The pane has a new document: the hits are forgotten and its edits followed.
    void DocumentReplaced();
    // While `busy` says so (a translation writing the text), changes to the text are
    // not followed; the owner refreshes when it is done.
    void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

signals:
    // The hits of `pane` changed: its owner draws them with its own marks.
    void HitsChanged(QPlainTextEdit* pane);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindFromCursor();
    void FollowEdits();
    bool StartScan();
    void ScanSome();
    void StopScan();
    void ShowCount();
    QString Word() const;

    std::unique_ptr<Ui::FindBar> ui_;
    QPlainTextEdit* pane_ = nullptr;
    std::vector<int> hits_;  // where each hit starts in the pane's document, in order
    bool moreHits_ = false;  // whether there are hits beyond those counted
    QTimer textSettles_;
    QTimer scanOn_;
    QTextBlock scanAt_;  // the next block to search, while a scan is under way
    std::function<bool()> busy_;
};

}  // namespace mnemora
