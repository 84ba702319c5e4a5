/*
 * Cuts text into words and decides which of them a dictionary for a given script can judge.
 * continuesWord() holds the rule for what belongs to a word; wordAt(), wordsIn() and
 * isWordCharacter() build on it and so agree on where words end. wordsIn() then filters its runs
 * through isInScript(). Positions and lengths count UTF-16 units, and no state is kept between
 * calls.
 */
#include "ui/spelling/spell_words.h"

namespace {

bool isApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}

// A letter or a mark that belongs to the letter before it. Surrogate pairs are
// taken as one character through their code point.
char32_t codePointAt(QStringView text, qsizetype i) {
    // Either half of a surrogate pair yields the whole code point, so both halves get the same
    // answer and no word is cut inside a pair. A lone half yields its own value.
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
        return QChar::surrogateToUcs4(text[i - 1], c);
    }
    return c.unicode();
}

bool isLetterLike(QStringView text, qsizetype i) {
    const char32_t code = codePointAt(text, i);
    return QChar::isLetter(code) || QChar::isMark(code);
}

// A character that continues a word at `i`: a letter or mark, or an apostrophe with a letter on both sides.
bool continuesWord(QStringView text, qsizetype i) {
    // wordAt() relies on this at the edges of the text, where it passes -1 or text.size().
    if (i < 0 || i >= text.size()) {
        return false;
    }
    if (isLetterLike(text, i)) {
        return true;
    }
    // In "don't" the apostrophe at index 3 has n and t beside it and passes; in "dogs'" nothing
    // follows it, so the word ends before it.
    return isApostrophe(text[i]) && i > 0 && i + 1 < text.size() && isLetterLike(text, i - 1) &&
           isLetterLike(text, i + 1);
}

} // namespace

namespace SpellWords {

bool isWordCharacter(QStringView text, qsizetype position) {
    return continuesWord(text, position);
}

Span wordAt(QStringView text, qsizetype position) {
    position = qBound<qsizetype>(0, position, text.size());
    qsizetype start = position;
    if (!continuesWord(text, start)) {
        // A position right behind a word still finds it: in "Zusam-" at 5 the hyphen fails, index
        // 4 passes, and the result is {0, 5}. LineJoin::joinFor() needs this to get the half
        // before the hyphen.
        if (continuesWord(text, start - 1)) {
            --start;
        } else {
            return {position, 0};
        }
    }
    while (start > 0 && continuesWord(text, start - 1)) {
        --start;
    }
    qsizetype end = start;
    while (end < text.size() && continuesWord(text, end)) {
        ++end;
    }
    return {start, end - start};
}

QList<Span> wordsIn(QStringView text, qsizetype from, qsizetype to, QChar::Script script) {
    QList<Span> words;
    if (script == QChar::Script_Unknown) {
        return words;
    }
    from = qBound<qsizetype>(0, from, text.size());
    to = qBound<qsizetype>(from, to, text.size());
    // Widening also takes in words that only touch the range: in "one two", 3 and 4 become 0 and
    // 7, and both words are returned.
    while (from > 0 && continuesWord(text, from - 1)) {
        --from;
    }
    while (to < text.size() && continuesWord(text, to)) {
        ++to;
    }
    qsizetype i = from;
    while (i < to) {
        if (!continuesWord(text, i)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        bool digitNext = false;
        while (i < text.size() && continuesWord(text, i)) {
            ++i;
        }
        // A run glued to digits ("3rd", "A4") is no word to judge.
        const bool digitBefore = start > 0 && text[start - 1].isDigit();
        digitNext = i < text.size() && text[i].isDigit();
        const QStringView word = text.mid(start, i - start);
        if (!digitBefore && !digitNext && isInScript(word, script)) {
            words.append({start, i - start});
        }
    }
    return words;
}

QString dictionaryForm(QStringView word) {
    QString form = word.toString();
    // One character replaces one, so the form is as long as the word in the text.
    form.replace(QChar(0x2019), QLatin1Char('\''));
    return form;
}

bool isInScript(QStringView word, QChar::Script script) {
    bool anyLetter = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // The high half before it has already stood for the whole character.
        if (word[i].isLowSurrogate()) {
            continue;
        }
        const char32_t code = codePointAt(word, i);
        if (QChar::isDigit(code)) {
            return false;
        }
        if (!QChar::isLetter(code)) {
            continue; // marks and apostrophes go with the letters around them
        }
        anyLetter = true;
        if (QChar::script(code) != script) {
            return false;
        }
    }
    // False for a word without letters, which SpellChecker::isKnown() turns into "known".
    return anyLetter;
}

QChar::Script scriptOfLanguage(const QString& langId) {
    const QString language = langId.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    static const struct {
        const char* language;
        QChar::Script script;
    } kScripts[] = {
        {"ja", QChar::Script_Unknown},    {"zh", QChar::Script_Unknown},  {"th", QChar::Script_Unknown},
        {"ru", QChar::Script_Cyrillic},   {"uk", QChar::Script_Cyrillic}, {"bg", QChar::Script_Cyrillic},
        {"el", QChar::Script_Greek},      {"he", QChar::Script_Hebrew},   {"ar", QChar::Script_Arabic},
        {"hi", QChar::Script_Devanagari}, {"ko", QChar::Script_Hangul},
    };
    for (const auto& entry : kScripts) {
        if (language == QLatin1String(entry.language)) {
            return entry.script;
        }
    }
    // A language missing from the table counts as Latin, so one written in another script needs
    // its own row above; otherwise its words fail isInScript() and go unchecked.
    return language.isEmpty() ? QChar::Script_Unknown : QChar::Script_Latin;
}

} // namespace SpellWords
