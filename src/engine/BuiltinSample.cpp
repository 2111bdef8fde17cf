/*
 * Views the embedded sample text in place and splits it at LF into a list, replacing what the list
 * held.
 */
#include "engine/BuiltinSample.h"

#include <cstddef>

namespace mnemora {

namespace embedded {
extern const unsigned char SampleSource[];
extern const std::size_t SampleSourceSize;
}  // namespace embedded

std::string_view BuiltinSampleText() {
    return {reinterpret_cast<const char*>(embedded::SampleSource), embedded::SampleSourceSize};
}

void FillBuiltinSample(LineList& list) {
    list.Clear();
    std::string_view text = BuiltinSampleText();
    std::u16string line;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view row = text.substr(0, end);
        line.assign(row.begin(), row.end());  // the sample is plain ASCII
        list.Add(line);
        // A final LF adds no empty row: "A\nB\n" and "A\nB" both give two.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

}  // namespace mnemora
