// How the memory of long texts is had from the C library's allocator.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstddef>

namespace mnemora {

// A run fills the translation's document, and the next run (or the next file opened)
// throws it away and fills a new one of about the same size. glibc serves a large
// block from a mapping of its own, unmapped again when freed, and gives freed heap back
// to the system at once: every run would then fault all of its text's memory in anew,
// and a growing block would be copied into fresh pages. Large blocks come from the heap
// instead, and the heap keeps what is freed, so that later runs reuse pages already in
// place. Call once, before the windows are made; elsewhere than glibc it does nothing.
void KeepFreedMemoryForLaterRuns();

// The memory a run of a long source takes is new to the process the first time: the
// system hands each page over on first touch, which costs more than a line's
// translation does. While the window is idle, the reserve touches that much heap a
// slice at a time and gives it back, where the heap keeps it for the run.
class HeapReserve : public QObject {
public:
    explicit HeapReserve(QObject* parent = nullptr);
    ~HeapReserve() override;

    // About how much a run over a source of `lines` lines and `characters` characters
    // allocates.
    static std::size_t RunBytes(std::size_t lines, std::size_t characters);
    // Readies `bytes` of heap (at most a little less than the largest block the heap
    // serves), unless the heap has held as much already.
    void Prepare(std::size_t bytes);
    // Gives back at once what is being readied, as a run starts.
    void Release();

private:
    void TouchSome();

    QTimer slices_;
    char* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t touched_ = 0;
    std::size_t ready_ = 0;  // the most the heap has been readied for
};

}  // namespace mnemora
