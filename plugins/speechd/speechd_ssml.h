#pragma once

#include "plugins/speechd/speechd_plugin_export.h"

#include <QList>
#include <QString>
#include <QStringView>

// A text made ready for speech-dispatcher: where its words are, and how it is
// cut into messages.
//
// Words get an SSML index mark each (named by the word's number), which the
// server reports back as the word is reached: that is how a progress event
// knows the word's offsets in the original text. A long text goes as several
// messages because the server needs time in proportion to a message's size
// before it starts speaking (a 740 kB message waited 2.2 s here); pieces of a
// couple of thousand characters start at once and are fed one after the other.
struct SpeechdWord {
    int start = 0; // offsets into the text, UTF-16 units
    int end = 0;
    bool operator==(const SpeechdWord&) const = default;
};

struct SpeechdPiece {
    int start = 0; // offsets into the text; pieces cover the text without gaps
    int end = 0;
    int firstWord = 0; // the words inside [start, end): firstWord <= w < endWord
    int endWord = 0;
    bool operator==(const SpeechdPiece&) const = default;
};

struct SpeechdScript {
    QList<SpeechdWord> words;
    QList<SpeechdPiece> pieces;

    // The piece holding `offset`; -1 outside the text.
    int pieceAt(int offset) const;
};

// Pieces end at a sentence end where one lies within `maxPieceLength`, else
// before a word, else (one word longer than that) anywhere but inside a
// surrogate pair; such a word then counts as two.
constexpr int kSpeechdPieceLength = 2000;

// A word is a run the Unicode word rules delimit that holds a letter or a
// digit: punctuation, blanks and emoji are spoken but get no mark.
SPEECHD_PLUGIN_EXPORT SpeechdScript speechdScript(const QString& text,
                                                  int maxPieceLength = kSpeechdPieceLength);

// Text as SSML character data: markup characters escaped, characters that XML
// cannot carry (control characters, lone surrogates) replaced, so that input
// which looks like SSML is read out rather than obeyed.
SPEECHD_PLUGIN_EXPORT QString speechdEscaped(QStringView text);

// The SSML document of piece `piece` from offset `from` (its start, or the
// start of one of its words when a paused reading resumes).
SPEECHD_PLUGIN_EXPORT QString speechdSsml(const QString& text, const SpeechdScript& script, int piece,
                                          int from);
