/*
 * Gives chosen glyphs of one font new text in a finished PDF by appending replacement ToUnicode
 * streams. The cross-reference table supplies object offsets, which lead to the matching font
 * dictionaries and from there to each map they refer to. A map is parsed into glyph-to-text pairs,
 * edited and written out again, then placed after the original bytes under its old object number.
 * Since nothing already in the document moves, the offsets read at the start remain usable
 * throughout.
 */
#include "ui/storage/pdf_text_layer.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>

namespace PdfTextLayer {

namespace {

// Object number to byte offset, from the table that `startxref` points at.
QHash<int, qsizetype> crossReferences(const QByteArray& pdf, qsizetype* tableAt) {
    QHash<int, qsizetype> offsets;
    // The search runs from the end because the last startxref is the one in force. Only the table
    // it names is read; a /Prev link is not followed.
    const qsizetype start = pdf.lastIndexOf("startxref");
    if (start < 0) {
        return offsets;
    }
    bool ok = false;
    const qsizetype table = pdf.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // The caller's position is set only after the "xref" keyword is confirmed, since withText
    // later writes that number as /Prev.
    if (!ok || table < 0 || table >= pdf.size() || !pdf.mid(table).startsWith("xref")) {
        return offsets;
    }
    *tableAt = table;
    qsizetype at = table + 4;
    static const QRegularExpression section(QStringLiteral("^\\s*(\\d+) (\\d+)\\s*\\n"));
    for (;;) {
        const QString head = QString::fromLatin1(pdf.mid(at, 32));
        const auto match = section.match(head);
        // The "trailer" keyword fails the pattern, which is what ends the run of sections.
        if (!match.hasMatch()) {
            break;
        }
        const int first = match.captured(1).toInt();
        const int count = match.captured(2).toInt();
        at += match.capturedLength(0);
        // Entries are fixed at 20 bytes: ten offset digits, a space, five generation digits, a
        // space, then the type letter at index 17. Free entries ('f') are skipped but still use up
        // an object number.
        for (int i = 0; i < count; ++i, at += 20) {
            const QByteArray entry = pdf.mid(at, 20);
            if (entry.size() < 18) {
                // A cut-off table discards the offsets gathered so far, so withText reports the
                // document as unreadable.
                return {};
            }
            if (entry.at(17) == 'n') {
                offsets.insert(first + i, entry.left(10).toLongLong());
            }
        }
    }
    return offsets;
}

// The dictionary text of the object at `offset` (up to its stream or its end).
QByteArray dictionaryAt(const QByteArray& pdf, qsizetype offset) {
    qsizetype end = pdf.indexOf("endobj", offset);
    const qsizetype stream = pdf.indexOf("stream", offset);
    // For an object without a stream, the next "stream" belongs to a later object and lies beyond
    // "endobj", so the nearer of the two marks the end.
    if (stream >= 0 && (end < 0 || stream < end)) {
        end = stream;
    }
    return end < 0 ? QByteArray() : pdf.mid(offset, end - offset);
}

QByteArray streamAt(const QByteArray& pdf, qsizetype offset) {
    static const QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    const QByteArray dictionary = dictionaryAt(pdf, offset);
    const auto match = length.match(QString::fromLatin1(dictionary));
    if (!match.hasMatch()) {
        return {};
    }
    // dictionaryAt stopped right at the keyword, so its size plus the six letters of "stream"
    // leads to the line break before the data.
    qsizetype at = offset + dictionary.size() + 6; // past "stream"
    if (pdf.mid(at, 2) == "\r\n") {
        at += 2;
    } else if (pdf.mid(at, 1) == "\n") {
        at += 1;
    }
    return pdf.mid(at, match.captured(1).toLongLong());
}

// Four hex digits make one UTF-16 unit, so "D83DDE00" becomes a surrogate pair. Leftover digits
// short of four are dropped, and "41" gives an empty string.
QString unitsFromHex(const QString& hex) {
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
    }
    return text;
}

QByteArray hexOf(const QString& text) {
    QByteArray hex;
    for (QChar c : text) {
        // Padding matters because unitsFromHex and the map format count in fours: 'A' must be
        // 0041, not 41.
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return hex;
}

// Glyph (CID) to text, from the bfrange and bfchar entries of a ToUnicode map.
QMap<int, QString> readToUnicode(const QByteArray& cmap) {
    QMap<int, QString> map;
    const QString text = QString::fromLatin1(cmap);
    // Group 4 holds a single starting text, group 5 the inside of a bracketed list with one text
    // per glyph.
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
    static const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression hexString(QStringLiteral("<([0-9A-Fa-f]*)>"));
    // Blocks span several lines, hence the dot matching newlines; the lazy body stops at the first
    // end keyword instead of swallowing later blocks.
    static const QRegularExpression block(QStringLiteral("beginbf(range|char)(.*?)endbf(range|char)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto blocks = block.globalMatch(text); blocks.hasNext();) {
        const auto b = blocks.next();
        const QString body = b.captured(2);
        if (b.captured(1) == QLatin1String("char")) {
            for (auto it = single.globalMatch(body); it.hasNext();) {
                const auto m = it.next();
                map.insert(m.captured(1).toInt(nullptr, 16), unitsFromHex(m.captured(2)));
            }
            continue;
        }
        for (auto it = range.globalMatch(body); it.hasNext();) {
            const auto m = it.next();
            const int first = m.captured(1).toInt(nullptr, 16);
            const int last = m.captured(2).toInt(nullptr, 16);
            if (!m.captured(4).isEmpty()) {
                // Consecutive glyphs, consecutive characters: the last unit counts up.
                QString start = unitsFromHex(m.captured(4));
                // <0003> <0005> <0041> maps 3 to A, 4 to B and 5 to C. The emptiness test protects
                // back(), which needs at least one unit.
                for (int cid = first; cid <= last && !start.isEmpty(); ++cid) {
                    map.insert(cid, start);
                    start.back() = QChar(char16_t(start.back().unicode() + 1));
                }
            } else {
                int cid = first;
                // Stops at whichever runs out first, the list or the glyph range.
                for (auto each = hexString.globalMatch(m.captured(5)); each.hasNext() && cid <= last; ++cid) {
                    map.insert(cid, unitsFromHex(each.next().captured(1)));
                }
            }
        }
    }
    return map;
}

// Writes each glyph as its own bfchar entry, because replaced texts of differing lengths no longer
// form the counting runs a range needs. Four-digit keys match the two-byte code space declared in
// the header.
QByteArray writeToUnicode(const QMap<int, QString>& map) {
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    QList<QByteArray> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A glyph whose text is empty gets no entry at all.
        if (!it.value().isEmpty()) {
            entries.append("<" + QByteArray::number(it.key(), 16).rightJustified(4, '0').toUpper() + "> <" +
                           hexOf(it.value()) + ">\n");
        }
    }
    // 250 entries become blocks of 100, 100 and 50, each announcing its own count.
    for (qsizetype i = 0; i < entries.size(); i += 100) { // at most 100 entries a block
        const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k) {
            out += entries[k];
        }
        out += "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

} // namespace

QByteArray withText(const QByteArray& pdf, const QByteArray& postScriptName,
                    const QHash<char16_t, QString>& textByCode) {
    qsizetype table = -1;
    const QHash<int, qsizetype> offsets = crossReferences(pdf, &table);
    if (offsets.isEmpty()) {
        return {};
    }
    // The closing character class keeps a name from matching a longer one, such as Foo inside
    // Foo-Bold; escaping makes dots and plus signs literal.
    const QRegularExpression baseFont(
        QStringLiteral("/BaseFont\\s*/%1[\\s/>]")
            .arg(QRegularExpression::escape(QString::fromLatin1(postScriptName))));
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    QMap<int, QByteArray> replaced;
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        const QString dictionary = QString::fromLatin1(dictionaryAt(pdf, it.value()));
        if (!dictionary.contains(QLatin1String("/Type0")) || !baseFont.match(dictionary).hasMatch()) {
            continue;
        }
        const auto reference = toUnicode.match(dictionary);
        const int object = reference.hasMatch() ? reference.captured(1).toInt() : -1;
        // A missing reference is -1, which is never a key here. Fonts sharing one map have it
        // rewritten once.
        if (!offsets.contains(object) || replaced.contains(object)) {
            continue;
        }
        QMap<int, QString> map = readToUnicode(streamAt(pdf, offsets.value(object)));
        for (QString& text : map) {
            // Only single-unit entries are looked up; longer texts pass through as they were read.
            if (text.size() == 1 && textByCode.contains(text.at(0).unicode())) {
                text = textByCode.value(text.at(0).unicode());
            }
        }
        replaced.insert(object, writeToUnicode(map));
    }
    if (replaced.isEmpty()) {
        return pdf;
    }
    // The update: the new objects under their old numbers, their table, and a
    // trailer that carries over the old one and points back at its table.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype open = pdf.indexOf("<<", trailerAt);
    // Taking the last ">>" keeps dictionaries nested in the trailer whole.
    const qsizetype close = pdf.lastIndexOf(">>");
    if (trailerAt < 0 || open < 0 || close < open) {
        return {};
    }
    // Qt writes a single table, so its trailer has no /Prev of its own to drop.
    const QByteArray trailer = pdf.mid(open + 2, close - open - 2);
    QByteArray out = pdf;
    if (!out.endsWith('\n')) {
        out += '\n';
    }
    QMap<int, qsizetype> written;
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        // The size before appending is the offset at which the object will start.
        written.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n<< /Length " + QByteArray::number(it.value().size()) +
               " >>\nstream\n" + it.value() + "\nendstream\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n";
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // Each object forms a section of one. The ten digits plus the ten characters after them
        // make the required 20 bytes.
        out += QByteArray::number(it.key()) + " 1\n" +
               QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    }
    // The carried-over /Size still holds, as no new object number is introduced.
    out += "trailer\n<<" + trailer.trimmed() + "\n/Prev " + QByteArray::number(table) + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace PdfTextLayer
