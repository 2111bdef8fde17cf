// Fuzz target: file loading and decoding in both list forms. Whatever the bytes, a load
// either fails with a FileError or gives lines that can all be read, and what a list
// saves reads back as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/FileError.h"
#include "storage/LineList.h"

using mnemora::FileError;
using mnemora::LineList;

namespace {

// A saved text that begins like a byte-order mark is read back in that encoding: the
// one place where a save and a load are not each other's inverse.
bool StartsLikeAMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (LineList::Form form : {LineList::Form::Text, LineList::Form::Items}) {
        LineList list(form);
        try {
            list.LoadFromBytes(bytes);
        } catch (const FileError&) {
            continue;
        }
        std::u16string line;
        for (int i = 0; i < list.Count(); ++i) list.WholeLine(i, line);
        const std::string saved = list.EncodedBytes();
        if (StartsLikeAMark(saved)) continue;
        LineList again(form);
        again.LoadFromBytes(saved);
        if (again.Count() != list.Count() || again.EncodedBytes() != saved) std::abort();
    }
    return 0;
}
