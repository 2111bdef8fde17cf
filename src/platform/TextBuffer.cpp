#include "platform/TextBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace mnemora::buffer_memory {
namespace {

// From this size on a buffer gets a mapping of its own, in whole huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMapped = 2 * kHugePage;

bool IsMapped(std::size_t bytes) { return bytes >= kMapped; }

}  // namespace

void* Grow(void* block, std::size_t oldBytes, std::size_t used, std::size_t& bytes) {
    if (!IsMapped(bytes)) {
        void* grown = std::realloc(block, bytes);
        if (grown == nullptr) throw std::bad_alloc();
        return grown;
    }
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

void Free(void* block, std::size_t bytes) {
    if (IsMapped(bytes))
        ::munmap(block, bytes);
    else
        std::free(block);
}

}  // namespace mnemora::buffer_memory
