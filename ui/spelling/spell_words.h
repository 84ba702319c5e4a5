#pragma once

#include "ui/base/app_export.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

// Finding the words a dictionary is asked about, as plain functions over the
// text so that the text area, the line joins, the benchmarks and the tests share
// one idea of what a word is.
//
// A word is a run of letters (with their combining marks), which may hold an
// apostrophe between two letters ("don't", "l'homme"). Hyphens, digits and
// everything else end a word: a hyphenated compound is checked part by part,
// and "A4" or "3rd" is never a word, because a pen misreads digits in ways no
// dictionary can judge. A word is checked only when all its letters are in the
// dictionary's script, so Japanese or Greek text in an English line is never
// marked.
namespace SpellWords {

struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const Span&) const = default;
};

// The words that lie wholly or partly in [from, to) of `text`, found from the
// start of the word around `from` to the end of the word around `to`. Each
// word's letters are all in `script` (QChar::Script_Latin for the Latin
// languages); other runs of letters are left out.
APP_EXPORT QList<Span> wordsIn(QStringView text, qsizetype from, qsizetype to,
                               QChar::Script script = QChar::Script_Latin);
// The whole word around `position` ({position, 0} when there is none).
APP_EXPORT Span wordAt(QStringView text, qsizetype position);
// Whether `position` lies between two letters of one word (a typed letter can still extend it).
APP_EXPORT bool isWordCharacter(QStringView text, qsizetype position);
// The word as the dictionary is asked for it: typographic apostrophes as "'".
APP_EXPORT QString dictionaryForm(QStringView word);
// Whether every letter of `word` is in `script` and it holds no digit.
APP_EXPORT bool isInScript(QStringView word, QChar::Script script);
// The script a language's dictionary covers ("ru" → Cyrillic); QChar::Script_Unknown for
// languages that have no Hunspell dictionary at all because they are written without spaces
// between words (Japanese, Chinese, Thai): their text is never checked.
APP_EXPORT QChar::Script scriptOfLanguage(const QString& langId);

} // namespace SpellWords
