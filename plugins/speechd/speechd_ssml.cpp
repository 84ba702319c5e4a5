/*
 * Splits a text into words and message-sized pieces, then writes one piece at a time as SSML.
 * speechdScript() finds the words, picks the cuts and gives each piece its range of word numbers;
 * speechdSsml() later uses those numbers as mark names. The script holds only offsets, so
 * speechdSsml() must get the very text the script was made from.
 */
#include "plugins/speechd/speechd_ssml.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

bool holdsLetterOrDigit(QStringView segment) {
    for (qsizetype i = 0; i < segment.size(); ++i) {
        char32_t code = segment[i].unicode();
        // A surrogate pair is judged as one character, so letters outside the 16-bit range count
        // as well.
        if (QChar::isHighSurrogate(code) && i + 1 < segment.size() && segment[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(segment[i], segment[i + 1]);
            ++i;
        }
        if (QChar::isLetterOrNumber(code)) {
            return true;
        }
    }
    return false;
}

std::vector<int> boundaries(QTextBoundaryFinder::BoundaryType type, const QString& text) {
    std::vector<int> found;
    QTextBoundaryFinder finder(type, text);
    // The finder starts at 0 and moves before the first test, so 0 is not listed but the end of
    // the text is. It returns -1 when done.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        found.push_back(int(at));
    }
    return found;
}

// Keeps the segments between boundaries that hold a letter or digit: "Hi, you" has boundaries 2,
// 3, 4 and 7 and gives the words 0-2 and 4-7.
QList<SpeechdWord> wordsOf(const QString& text) {
    QList<SpeechdWord> words;
    int previous = 0;
    for (int at : boundaries(QTextBoundaryFinder::Word, text)) {
        if (holdsLetterOrDigit(QStringView(text).mid(previous, at - previous))) {
            words.append(SpeechdWord{previous, at});
        }
        previous = at;
    }
    return words;
}

// The last value of the sorted `values` in (after, limit], or -1.
int lastWithin(const std::vector<int>& values, int after, int limit) {
    // For 10, 25, 40 with limit 30 this points at 40, and the step back finds 25. That is the
    // answer for `after` 10, but -1 for `after` 25.
    auto it = std::upper_bound(values.begin(), values.end(), limit);
    if (it == values.begin()) {
        return -1;
    }
    --it;
    return *it > after ? *it : -1;
}

// Returns the end offset of each piece, the last being the text's length; an empty text has none.
// A rest that fits goes out whole, without looking for a sentence end.
std::vector<int> cutsOf(const QString& text, const QList<SpeechdWord>& words, int maxPieceLength) {
    const int length = int(text.size());
    const std::vector<int> sentenceEnds = boundaries(QTextBoundaryFinder::Sentence, text);
    std::vector<int> wordStarts;
    wordStarts.reserve(size_t(words.size()));
    for (const SpeechdWord& word : words) {
        wordStarts.push_back(word.start);
    }
    std::vector<int> cuts;
    int start = 0;
    while (start < length) {
        int cut = length;
        if (length - start > maxPieceLength) {
            const int limit = start + maxPieceLength;
            cut = lastWithin(sentenceEnds, start, limit);
            if (cut < 0) {
                // Cutting at a word's start leaves the blanks and punctuation before it in the
                // earlier piece.
                cut = lastWithin(wordStarts, start, limit);
            }
            if (cut < 0) {
                cut = limit;
                if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) {
                    --cut;
                }
            }
        }
        cuts.push_back(cut);
        start = cut;
    }
    return cuts;
}

} // namespace

int SpeechdScript::pieceAt(int offset) const {
    // Finds the first piece ending after the offset, so an offset on a border belongs to the later
    // piece. With pieces 0-10 and 10-25, offset 10 gives 1 and offset 25 gives -1.
    auto it = std::upper_bound(pieces.begin(), pieces.end(), offset,
                               [](int value, const SpeechdPiece& piece) { return value < piece.end; });
    if (it == pieces.end() || offset < it->start) {
        return -1;
    }
    return int(it - pieces.begin());
}

SpeechdScript speechdScript(const QString& text, int maxPieceLength) {
    const QList<SpeechdWord> found = wordsOf(text);
    SpeechdScript script;
    script.words.reserve(found.size());
    qsizetype next = 0;
    int start = 0;
    for (int cut : cutsOf(text, found, std::max(1, maxPieceLength))) {
        SpeechdPiece piece{start, cut, int(script.words.size()), 0};
        // Words wholly inside the piece, and the head of one that a hard cut split.
        while (next < found.size() && found[next].start < cut) {
            SpeechdWord word = found[next];
            // For a word begun in an earlier piece, only the part from this piece's start is left.
            word.start = std::max(word.start, start);
            if (word.end > cut) {
                script.words.append(SpeechdWord{word.start, cut});
                // `next` stays on the split word so that the following piece takes up the rest.
                // With a limit of 2000, a single word of 3000 letters becomes 0-2000 and
                // 2000-3000.
                break;
            }
            script.words.append(word);
            ++next;
        }
        piece.endWord = int(script.words.size());
        script.pieces.append(piece);
        start = cut;
    }
    return script;
}

QString speechdEscaped(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            continue;
        case u'<':
            out += u"&lt;";
            continue;
        case u'>':
            out += u"&gt;";
            continue;
        case u'"':
            out += u"&quot;";
            continue;
        case u'\'':
            out += u"&apos;";
            continue;
        // The only characters below 0x20 that XML 1.0 allows; they must be caught before the test
        // below turns the others into blanks.
        case u'\t':
        case u'\n':
        case u'\r':
            out += c;
            continue;
        default:
            break;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0xfffe || c.unicode() == 0xffff) {
            out += u' ';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

QString speechdSsml(const QString& text, const SpeechdScript& script, int piece, int from) {
    const SpeechdPiece& p = script.pieces.at(piece);
    const QStringView view(text);
    QString out = QStringLiteral("<speak>");
    // An offset before the piece is moved up to its start; a resumed reading begins further in.
    int at = std::max(from, p.start);
    for (int w = p.firstWord; w < p.endWord; ++w) {
        const SpeechdWord& word = script.words.at(w);
        // Words before the starting point get no mark, and the later ones keep their numbers. In
        // "Hi, you" from offset 4, the output starts with mark 1 and then "you".
        if (word.start < at) {
            continue;
        }
        out += speechdEscaped(view.mid(at, word.start - at));
        out += QStringLiteral("<mark name=\"%1\"/>").arg(w);
        out += speechdEscaped(view.mid(word.start, word.end - word.start));
        at = word.end;
    }
    // The text after the last word, or the whole piece if it has no words.
    out += speechdEscaped(view.mid(at, p.end - at));
    out += QStringLiteral("</speak>");
    return out;
}
