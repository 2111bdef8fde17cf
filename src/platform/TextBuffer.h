// A growable array of characters that, unlike std::basic_string, neither fills new room
// with zeros nor copies itself when it grows. Small buffers live on the C heap and grow
// with realloc; large ones are mappings of their own that grow with mremap and ask for
// transparent huge pages, so that filling a large text costs a few page faults instead
// of one per 4 KiB. Large texts are built a line at a time, and this keeps both the
// time per line and the peak memory down.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace mnemora {

namespace buffer_memory {
// Room for `bytes` at least, keeping the first `used` bytes of `block` (which held
// `oldBytes`); `bytes` is raised to what was really reserved. Throws std::bad_alloc.
void* Grow(void* block, std::size_t oldBytes, std::size_t used, std::size_t& bytes);
void Free(void* block, std::size_t bytes);
}  // namespace buffer_memory

template <class Char>
class TextBuffer {
    static_assert(std::is_trivially_copyable_v<Char>);

public:
    TextBuffer() = default;
    TextBuffer(TextBuffer&& other) noexcept { swap(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        TextBuffer(std::move(other)).swap(*this);
        return *this;
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { buffer_memory::Free(data_, capacity_ * sizeof(Char)); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const Char* data() const { return data_; }
    Char* data() { return data_; }
    Char operator[](std::size_t i) const { return data_[i]; }
    Char& operator[](std::size_t i) { return data_[i]; }
    Char back() const { return data_[size_ - 1]; }
    const Char* begin() const { return data_; }
    const Char* end() const { return data_ + size_; }
    std::basic_string_view<Char> view() const { return {data_, size_}; }

    void reserve(std::size_t capacity) {
        if (capacity <= capacity_) return;
        std::size_t bytes = capacity * sizeof(Char);
        data_ = static_cast<Char*>(buffer_memory::Grow(data_, capacity_ * sizeof(Char), size_ * sizeof(Char), bytes));
        capacity_ = bytes / sizeof(Char);
    }

    // Makes room for `count` more characters and returns where they go; the caller
    // writes them all (or wrote them already into the room that capacity() promised).
    Char* grow(std::size_t count) {
        if (size_ + count > capacity_) reserve(std::max(size_ + count, capacity_ + capacity_ / 2 + 16));
        Char* at = data_ + size_;
        size_ += count;
        return at;
    }

    void append(std::basic_string_view<Char> text) { std::copy(text.begin(), text.end(), grow(text.size())); }
    void push_back(Char c) { *grow(1) = c; }
    void pop_back() { --size_; }
    void shrink(std::size_t size) { size_ = std::min(size, size_); }
    void clear() { size_ = 0; }
    // Gives the memory back.
    void release() { TextBuffer().swap(*this); }

    void swap(TextBuffer& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    Char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace mnemora
