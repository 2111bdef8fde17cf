#include "ui/LineChanges.h"

#include <algorithm>

namespace mnemora {
namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The characters of a name or number in assembler sources.
bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'?' || c == u'@' || c == u'.';
}

// The tokens of a line up to its comment: a quoted string (to its closing quote or the
// line's end) is one token, a word one, any other sign one.
std::vector<TokenSpan> Tokens(QStringView text) {
    std::vector<TokenSpan> tokens;
    const int size = static_cast<int>(text.size());
    for (int at = 0; at < size;) {
        const QChar c = text[at];
        if (IsBlank(c)) {
            ++at;
            continue;
        }
        if (c == u';') break;
        int end = at + 1;
        if (c == u'\'' || c == u'"') {
            while (end < size && text[end] != c) ++end;
            end = std::min(size, end + 1);
        } else if (IsWordCharacter(c)) {
            while (end < size && IsWordCharacter(text[end])) ++end;
        }
        tokens.push_back({at, end - at});
        at = end;
    }
    return tokens;
}

// Beyond this many token pairs the middle of two lines is taken as changed whole: no
// assembler line has that many, and a text pasted into one line must not stall drawing.
constexpr std::size_t kMostPairs = 4096;

// Marks the tokens of each side outside the longest common subsequence.
void Compare(QStringView source, QStringView translation, TokenChanges* changes, bool* changed) {
    const std::vector<TokenSpan> a = Tokens(source), b = Tokens(translation);
    // A quoted string keeps its letters' case: its bytes are those letters.
    const auto same = [&](std::size_t i, std::size_t j) {
        const QStringView x = source.mid(a[i].from, a[i].length), y = translation.mid(b[j].from, b[j].length);
        const bool quoted = x.front() == u'\'' || x.front() == u'"';
        return x.compare(y, quoted ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    };
    // Equal ends need no table.
    std::size_t head = 0, tailA = a.size(), tailB = b.size();
    while (head < tailA && head < tailB && same(head, head)) ++head;
    while (tailA > head && tailB > head && same(tailA - 1, tailB - 1)) --tailA, --tailB;
    const std::size_t n = tailA - head, m = tailB - head;
    *changed = n != 0 || m != 0;
    if (changes == nullptr || !*changed) return;
    std::vector<bool> keptA(n, false), keptB(m, false);
    if (n * m <= kMostPairs) {
        // lengths[i][j]: the longest common run of a[head+i..] and b[head+j..].
        std::vector<int> lengths((n + 1) * (m + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> int& { return lengths[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = same(head + i, head + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        for (std::size_t i = 0, j = 0; i < n && j < m;) {
            if (same(head + i, head + j)) {
                keptA[i++] = true;
                keptB[j++] = true;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!keptA[i]) changes->source.push_back(a[head + i]);
    for (std::size_t j = 0; j < m; ++j)
        if (!keptB[j]) changes->translation.push_back(b[head + j]);
}

}  // namespace

TokenChanges ChangedTokens(QStringView source, QStringView translation) {
    TokenChanges changes;
    bool changed = false;
    Compare(source, translation, &changes, &changed);
    return changes;
}

bool ChangesTokens(QStringView source, QStringView translation) {
    bool changed = false;
    Compare(source, translation, nullptr, &changed);
    return changed;
}

}  // namespace mnemora
