#include "ui/spelling/line_join.h"

#include "ui/spelling/spell_words.h"

namespace {

bool isHyphen(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2010) || c == QChar(0x00AD);
}

bool isSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\n');
}

// Where the hyphen of a broken word is at the end of `text` (after it at most separators), or -1.
qsizetype brokenWordHyphen(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && isSeparator(text[end - 1])) {
        --end;
    }
    const qsizetype hyphen = end - 1;
    if (hyphen < 1 || !isHyphen(text[hyphen])) {
        return -1;
    }
    // A letter right before the hyphen: "so -" and "so--" are dashes, "1990-" a range.
    if (!text[hyphen - 1].isLetter() && !text[hyphen - 1].isMark()) {
        return -1;
    }
    return hyphen;
}

} // namespace

namespace LineJoin {

bool mayContinue(QStringView text) {
    return brokenWordHyphen(text) >= 0;
}

std::optional<Join> joinFor(QStringView textSoFar, QStringView line,
                            const std::function<bool(const QString&)>& isKnown, bool unspaced) {
    if (unspaced || line.isEmpty() || !line.front().isLower()) {
        return std::nullopt;
    }
    const qsizetype hyphen = brokenWordHyphen(textSoFar);
    if (hyphen < 0) {
        return std::nullopt;
    }
    // Only the line break may lie between the halves.
    for (qsizetype i = hyphen + 1; i < textSoFar.size(); ++i) {
        if (!isSeparator(textSoFar[i])) {
            return std::nullopt;
        }
    }
    const SpellWords::Span head = SpellWords::wordAt(textSoFar, hyphen);
    const SpellWords::Span tail = SpellWords::wordAt(line, 0);
    if (head.length == 0 || tail.length == 0) {
        return std::nullopt;
    }
    const QString whole =
        textSoFar.mid(head.start, head.length).toString() + line.mid(0, tail.length).toString();
    const bool known = isKnown && isKnown(whole);
    return Join{hyphen, known ? QString() : QStringLiteral("-")};
}

QString joined(const QString& textSoFar, const QString& line,
               const std::function<bool(const QString&)>& isKnown, bool unspaced) {
    const std::optional<Join> join = joinFor(textSoFar, line, isKnown, unspaced);
    if (!join) {
        return textSoFar + line;
    }
    return textSoFar.left(join->from) + join->replacement + line;
}

} // namespace LineJoin
