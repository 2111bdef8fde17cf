#include "engine/RegisterAliases.h"

#include <algorithm>
#include <utility>

#include "storage/TextRules.h"

namespace mnemora {
namespace {

// Reads an expression as Digital Research's ASM orders its operators, from the
// weakest: OR and XOR, AND, NOT, + and -, then * / MOD SHL SHR, then a sign. Values are
// 16 bits wide, as the assemblers' are. Anything else makes it unreadable. The
// expression is bytes, in UTF-8 when `utf8`, else in Windows-1252.
template <class Lookup>
class Evaluation {
public:
    Evaluation(std::string_view text, bool utf8, const Lookup& lookup) : text_(text), utf8_(utf8), lookup_(lookup) {}

    std::optional<int> Result() {
        const std::optional<int> value = Either();
        if (!value || Peek().kind != Token::End) return std::nullopt;
        return value;
    }

private:
    struct Token {
        enum Kind { End, Number, Name, Operator, Invalid } kind = End;
        std::string_view text;
        int value = 0;
    };

    static Token Invalid() {
        Token token;
        token.kind = Token::Invalid;
        return token;
    }

    Token Peek() {
        const std::size_t saved = at_;
        const Token token = Next();
        at_ = saved;
        return token;
    }

    Token Next() {
        Token token;
        at_ = SkipBlanks(text_, at_);
        if (at_ == text_.size()) return token;
        const std::size_t start = at_;
        const char c = text_[at_];
        if (IsQuote(c)) {
            // One or two characters; a doubled quote stands for one. A character is
            // worth the low byte of its UTF-16 code, however many bytes it takes.
            std::string bytes;
            for (++at_; at_ < text_.size(); ++at_) {
                if (text_[at_] == c) {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == c) {
                        bytes.push_back(c);
                        ++at_;
                        continue;
                    }
                    break;
                }
                bytes.push_back(text_[at_]);
            }
            std::u16string characters;
            FromLineBytes(bytes, utf8_, characters);
            if (at_ == text_.size() || characters.empty() || characters.size() > 2) return Invalid();
            ++at_;
            token.kind = Token::Number;
            for (const char16_t character : characters) token.value = (token.value << 8) | (character & 0xFF);
            return token;
        }
        if (IsNameCharacter(c)) {
            at_ = NameEnd(text_, at_);
            token.text = text_.substr(start, at_ - start);
            if (c >= '0' && c <= '9') {
                const long number = NumberValue(token.text);
                if (number < 0) return Invalid();
                token.kind = Token::Number;
                token.value = static_cast<int>(number & 0xFFFF);
                return token;
            }
            token.kind = IsOperatorWord(token.text) ? Token::Operator : Token::Name;
            return token;
        }
        ++at_;
        token.kind = std::string_view("+-*/()").find(c) != npos ? Token::Operator : Token::Invalid;
        token.text = text_.substr(start, 1);
        return token;
    }

    // Words are told apart by their keys, in any letter case.
    static bool IsOperatorWord(std::string_view word) {
        static constexpr WordKey kWords[] = {KeyOf("MOD"), KeyOf("SHL"), KeyOf("SHR"), KeyOf("NOT"), KeyOf("AND"),
                                             KeyOf("OR"),  KeyOf("XOR"), KeyOf("EQ"),  KeyOf("NE"),  KeyOf("LT"),
                                             KeyOf("LE"),  KeyOf("GT"),  KeyOf("GE"),  KeyOf("HIGH"), KeyOf("LOW")};
        return std::find(std::begin(kWords), std::end(kWords), KeyOf(word)) != std::end(kWords);
    }

    // Whether the next token is the operator `name` (a word in any letter case); taken
    // when it is.
    bool Take(std::string_view name) {
        const std::size_t saved = at_;
        const Token token = Next();
        if (token.kind == Token::Operator && KeyOf(token.text) == KeyOf(name)) return true;
        at_ = saved;
        return false;
    }

    std::optional<int> Either() {
        std::optional<int> value = Both();
        for (;;) {
            bool exclusive = false;
            if (!Take("OR")) {
                if (!Take("XOR")) return value;
                exclusive = true;
            }
            const std::optional<int> right = Both();
            if (!value || !right) return std::nullopt;
            value = exclusive ? *value ^ *right : *value | *right;
        }
    }

    std::optional<int> Both() {
        std::optional<int> value = Negation();
        while (Take("AND")) {
            const std::optional<int> right = Negation();
            if (!value || !right) return std::nullopt;
            value = *value & *right;
        }
        return value;
    }

    std::optional<int> Negation() {
        if (!Take("NOT")) return Sum();
        const std::optional<int> value = Negation();
        return value ? std::optional<int>(~*value & 0xFFFF) : std::nullopt;
    }

    std::optional<int> Sum() {
        std::optional<int> value = Product();
        for (;;) {
            const bool plus = Take("+");
            if (!plus && !Take("-")) return value;
            const std::optional<int> right = Product();
            if (!value || !right) return std::nullopt;
            value = (plus ? *value + *right : *value - *right) & 0xFFFF;
        }
    }

    std::optional<int> Product() {
        std::optional<int> value = Signed();
        for (;;) {
            char op = 0;
            for (const auto& [name, symbol] : {std::pair{"*", '*'}, std::pair{"/", '/'}, std::pair{"MOD", '%'},
                                               std::pair{"SHL", '<'}, std::pair{"SHR", '>'}})
                if (op == 0 && Take(name)) op = symbol;
            if (op == 0) return value;
            const std::optional<int> right = Signed();
            if (!value || !right || ((op == '/' || op == '%') && *right == 0)) return std::nullopt;
            switch (op) {
                case '*': value = *value * *right; break;
                case '/': value = *value / *right; break;
                case '%': value = *value % *right; break;
                case '<': value = *right > 15 ? 0 : *value << *right; break;
                default: value = *right > 15 ? 0 : *value >> *right; break;
            }
            value = *value & 0xFFFF;
        }
    }

    std::optional<int> Signed() {
        if (Take("-")) {
            const std::optional<int> value = Signed();
            return value ? std::optional<int>(-*value & 0xFFFF) : std::nullopt;
        }
        if (Take("+")) return Signed();
        if (Take("(")) {
            const std::optional<int> value = Either();
            return value && Take(")") ? value : std::nullopt;
        }
        const Token token = Next();
        if (token.kind == Token::Number) return token.value;
        if (token.kind == Token::Name) return lookup_(token.text);
        return std::nullopt;
    }

    std::string_view text_;
    bool utf8_;
    const Lookup& lookup_;
    std::size_t at_ = 0;
};

std::string Upper(std::string_view text) {
    std::string upper;
    AssignUpper(upper, text);
    return upper;
}

bool Redefines(const Word& definingWord) { return !definingWord.Is("EQU") && !definingWord.Is(".EQU"); }

}  // namespace

void RegisterAliases::Define(std::string_view name, const Word& definingWord, std::string_view expression,
                             bool followable, bool utf8) {
    std::optional<int> value = followable ? ValueOf(expression, utf8) : std::nullopt;
    const bool redefinable = Redefines(definingWord);
    const auto [entry, added] = values_.try_emplace(Upper(name));
    if (!added && !redefinable && !entry->second.redefinable && entry->second.value != value) value.reset();
    entry->second = {value, redefinable};
}

std::optional<int> RegisterAliases::ValueOf(std::string_view expression, bool utf8) const {
    const auto lookup = [this](std::string_view name) -> std::optional<int> {
        const std::string upper = Upper(name);
        if (const auto found = values_.find(upper); found != values_.end()) return found->second.value;
        if (ownSymbol_ && ownSymbol_(upper)) return std::nullopt;
        if (const auto named = Builtin8080Set().ValueOfName(name)) return named->value;
        return std::nullopt;
    };
    return Evaluation<decltype(lookup)>(expression, utf8, lookup).Result();
}

}  // namespace mnemora
