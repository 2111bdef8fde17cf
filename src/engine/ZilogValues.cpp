// The values of a line as the translation writes them for Zilog-syntax assemblers:
// with the parentheses they need to group them as 8080 assemblers do.
#include "engine/LineTranslator.h"
#include "engine/ValueNames.h"

namespace mnemora {

bool LineTranslator::WriteOperandForZilog() {
    const std::string_view operand = OperandText();
    std::string written;
    std::size_t copied = 0;
    if (!ParenthesiseForZilog(expression_, operand, 0, operand.size(), copied, written)) return false;
    if (written.empty()) return true;
    written.append(operand.substr(copied));
    OperandForChange().assign(written);
    return true;
}

template <class Char>
bool LineTranslator::ParenthesiseForZilog(Expression<Char>& expression, TextView<Char> text, std::size_t at,
                                          std::size_t length, std::size_t& copied, std::basic_string<Char>& written) {
    const TextView<Char> value = text.substr(at, length);
    // Blanks around a lone term group nothing: "DW type" names the file's label TYPE,
    // which no assembler reads as an operator without an operand.
    const std::size_t first = SkipBlanks(value, 0);
    std::size_t last = value.size();
    while (last > first && IsBlank(value[last - 1])) --last;
    if (IsSingleTerm(value.substr(first, last - first))) return true;
    if (!expression.Read(value, ExpressionReading::I8080)) {
        // No expression to read, and copied as written, unless an operator word in it
        // might be grouped otherwise.
        const std::string_view word = OperatorWordIn(value);
        if (word.empty() || !checkOperators_) return true;
        problem_ = UnreadableValueProblem(word);
        return false;
    }
    if (const std::string_view unknown = expression.UnknownOperator(ExpressionReading::Zilog); !unknown.empty()) {
        if (!checkOperators_) return true;
        problem_ = UnknownOperatorProblem(unknown);
        return false;
    }
    parentheses_.clear();
    expression.ParenthesesFor(ExpressionReading::Zilog, parentheses_);
    for (const auto& [position, parenthesis] : parentheses_) {
        written.append(text.substr(copied, at + position - copied)).push_back(Char(parenthesis));
        copied = at + position;
    }
    return true;
}

template <class Char>
bool LineTranslator::WriteValuesForZilog(Expression<Char>& expression, TextView<Char> line, TextView<Char> operation,
                                         std::basic_string<Char>& written) {
    written.clear();
    const auto at = static_cast<std::size_t>(operation.data() - line.data());
    std::size_t copied = 0;
    bool readable = true;
    ForEachValue(operation, [&](std::size_t from, std::size_t to) {
        readable = readable && ParenthesiseForZilog(expression, line, at + from, to - from, copied, written);
    });
    if (!readable) {
        written.clear();
        return false;
    }
    if (!written.empty()) written.append(line.substr(copied));
    return true;
}

bool LineTranslator::WriteKeptLineForZilog(std::string_view line) {
    const std::string_view text = TrimStart(line);
    if (text.front() == ';') return false;
    const LineScan scan = ScanLine(text);
    const std::string_view code = TrimEnd(scan.semicolon == npos ? text : text.substr(0, scan.semicolon));
    return WriteValuesForZilog(expression_, line, code, result_) && !result_.empty();
}

std::u16string_view LineTranslator::WriteDirectiveValues(std::string_view statement, std::string_view operation,
                                                         std::string& written) {
    problem_.clear();
    // In either encoding: a quoted constant is read whole, whatever bytes it holds.
    if (WriteValuesForZilog(expression_, statement, operation, written) && written.empty()) written.assign(statement);
    return problem_;
}

}  // namespace mnemora
