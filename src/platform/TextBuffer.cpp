#include "platform/TextBuffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif
// Mappings that grow in place are Linux's (and need its GNU declarations).
#if defined(__linux__) && defined(MREMAP_MAYMOVE)
#define MNEMORA_GROWN_MAPPINGS 1
#endif

#include <cstdlib>
#include <cstring>
#include <new>

namespace mnemora::buffer_memory {
namespace {

#ifdef MNEMORA_GROWN_MAPPINGS
// From this size on a buffer gets a mapping of its own, in whole huge pages, which
// Linux grows in place (mremap). Elsewhere (WebAssembly, Windows, macOS) every buffer
// lives on the heap.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMapped = 2 * kHugePage;

bool IsMapped(std::size_t bytes) { return bytes >= kMapped; }

void* GrowMapped(void* block, std::size_t oldBytes, std::size_t used, std::size_t& bytes) {
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* grown = nullptr;
    if (IsMapped(oldBytes)) {
        grown = ::mremap(block, oldBytes, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) throw std::bad_alloc();
    } else {
        grown = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown == MAP_FAILED) throw std::bad_alloc();
        if (used != 0) std::memcpy(grown, block, used);
        std::free(block);
    }
    // Only a hint: without huge pages the buffer works the same, with more page faults.
    ::madvise(grown, bytes, MADV_HUGEPAGE);
    return grown;
}
#endif

}  // namespace

void* Grow(void* block, std::size_t oldBytes, std::size_t used, std::size_t& bytes) {
#ifdef MNEMORA_GROWN_MAPPINGS
    if (IsMapped(bytes)) return GrowMapped(block, oldBytes, used, bytes);
#else
    (void)oldBytes;
    (void)used;
#endif
    void* grown = std::realloc(block, bytes);
    if (grown == nullptr) throw std::bad_alloc();
    return grown;
}

void Free(void* block, std::size_t bytes) {
#ifdef MNEMORA_GROWN_MAPPINGS
    if (IsMapped(bytes)) {
        ::munmap(block, bytes);
        return;
    }
#endif
    (void)bytes;
    std::free(block);
}

}  // namespace mnemora::buffer_memory
