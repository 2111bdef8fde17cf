// Binds the program's texts to the controls that show them. The LineList is the one
// truth: what the user types goes into the list at once, before the engine reads its
// next line; what the engine adds shows in the view without re-setting the whole text,
// in batches on a short timer, so that a long translation stays linear and the window
// stays responsive.
#pragma once

#include <QObject>
#include <QTimer>

#include "storage/LineList.h"

class QComboBox;
class QPlainTextEdit;

namespace mnemora {

class MemoBinding : public QObject, public LineListObserver {
    Q_OBJECT

public:
    // How long added lines may wait before the view shows them. Showing a batch takes
    // a few milliseconds more, so the screen still changes well within every 50 ms.
    static constexpr int kCatchUpMs = 15;
    // How many added lines the view takes at once: laying out a line costs about a
    // microsecond and a half, many times what translating it does. A longer addition
    // shows in several batches, with the window answering between them.
    static constexpr std::size_t kBatchLines = 4096;

    MemoBinding(QPlainTextEdit* view, LineList& list, QObject* parent);
    ~MemoBinding() override;

    // Shows added lines that are still waiting.
    void Flush();
    // Shows the next batch of them; whether more are waiting.
    bool FlushBatch();

    void ContentReset() override;
    void TextAppended(std::size_t from) override;

private:
    // Shows the waiting text up to character `to` of the list; whether more waits.
    bool ShowUpTo(std::size_t to);
    void TakeUserEdit();

    QPlainTextEdit* view_;
    LineList& list_;
    QTimer catchUp_;
    std::size_t pendingFrom_ = 0;
    bool pending_ = false;
    bool updatingView_ = false;  // the view changes because the list did
    bool updatingList_ = false;  // the list changes because the view did
};

// The items of a combo box follow an item-form list.
class ItemsBinding : public QObject, public LineListObserver {
    Q_OBJECT

public:
    ItemsBinding(QComboBox* view, LineList& list, QObject* parent);
    ~ItemsBinding() override;

    void ContentReset() override;
    void TextAppended(std::size_t) override {}

private:
    QComboBox* view_;
    LineList& list_;
};

// Text of a list as a view shows it (line ends as LF) and back (line ends as CR LF).
QString ToViewText(const std::u16string& text);
std::u16string FromViewText(const QString& text);

}  // namespace mnemora
