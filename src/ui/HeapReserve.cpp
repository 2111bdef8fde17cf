#include "ui/HeapReserve.h"

#include <algorithm>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mnemora {
namespace {

// The most glibc takes as the least block it maps on its own (on 64 bits): below it, a
// block comes from the heap.
constexpr std::size_t kHeapBlockLimit = 32u << 20;
// Freed memory at the top of the heap beyond this much goes back to the system.
constexpr std::size_t kKeptFreeMemory = 64u << 20;
// A slice touches this much (under a millisecond), so the window stays responsive.
constexpr std::size_t kSliceBytes = 2u << 20;
constexpr std::size_t kPageBytes = 4096;

}  // namespace

void KeepFreedMemoryForLaterRuns() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeMemory));
#endif
}

HeapReserve::HeapReserve(QObject* parent) : QObject(parent) {
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &HeapReserve::TouchSome);
}

HeapReserve::~HeapReserve() { Release(); }

// Measured on the translation of generated sources: the document of the translation
// with its blocks and layout records, the lines of the translation and of the run's
// records, and the growth of each by doubling.
std::size_t HeapReserve::RunBytes(std::size_t lines, std::size_t characters) { return lines * 160 + characters * 8; }

void HeapReserve::Prepare(std::size_t bytes) {
#if defined(__GLIBC__)
    bytes = std::min(bytes, kHeapBlockLimit - kHeapBlockLimit / 8);
    if (bytes <= ready_ || bytes < kSliceBytes) return;
    Release();
    block_ = static_cast<char*>(std::malloc(bytes));
    if (block_ == nullptr) return;
    size_ = bytes;
    touched_ = 0;
    slices_.start();
#else
    (void)bytes;
#endif
}

void HeapReserve::Release() {
    slices_.stop();
    ready_ = std::max(ready_, touched_);
    std::free(block_);
    block_ = nullptr;
    size_ = touched_ = 0;
}

void HeapReserve::TouchSome() {
    const std::size_t end = std::min(size_, touched_ + kSliceBytes);
    // A write to each page makes the system give it over; the heap keeps it once freed.
    for (std::size_t at = touched_; at < end; at += kPageBytes) static_cast<volatile char*>(block_)[at] = 0;
    touched_ = end;
    if (touched_ == size_) Release();
}

}  // namespace mnemora
