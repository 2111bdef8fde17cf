// What a translation changed on a line, read like a diff: the line is cut into tokens
// (words, numbers, strings, signs), blanks and the comment left out, so that laying a
// comment out again changes nothing; the tokens of each side that are not among the
// longest run both sides keep in order (letters in any case, but in quoted strings) are
// the changed ones.
#pragma once

#include <QStringView>
#include <vector>

namespace mnemora {

// A stretch of a text, in UTF-16 code units.
struct TokenSpan {
    int from = 0;
    int length = 0;
};

struct TokenChanges {
    std::vector<TokenSpan> source, translation;
};

// The tokens the translation changed, on each side.
TokenChanges ChangedTokens(QStringView source, QStringView translation);

// Whether the translation changed any token: the same answer as ChangedTokens gives,
// without the spans.
bool ChangesTokens(QStringView source, QStringView translation);

}  // namespace mnemora
