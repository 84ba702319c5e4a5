/*
 * Turns the text and its edits into bytes and back. A snapshot holds the whole text, a journal a
 * header followed by one record per edit, and a shared generation number ties the two together.
 * Restoring checks the snapshot, then replays the journal's records on its text in order, stopping
 * at the first one that does not hold up. Numbers and UTF-16 text are little-endian on every
 * platform, and CRC-32 sums expose damaged bytes.
 */
#include "ui/journal/journal_format.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

constexpr char kSnapshotMagic[8] = {'Q', 'H', 'S', 'N', 'A', 'P', '1', '\n'};
constexpr char kJournalMagic[8] = {'Q', 'H', 'J', 'R', 'N', 'L', '2', '\n'};
constexpr qsizetype kHeaderSize = JournalFormat::kJournalHeaderSize; // magic, generation, its CRC-32
// The first journals had no CRC on their generation. Still read: the edits an
// earlier version wrote after its last snapshot must survive the update.
constexpr char kJournalMagicV1[8] = {'Q', 'H', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr qsizetype kHeaderSizeV1 = 16;

void putU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU64(QByteArray& out, quint64 value) {
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

quint32 getU32(const char* at) {
    return qFromLittleEndian<quint32>(at);
}

quint64 getU64(const char* at) {
    return qFromLittleEndian<quint64>(at);
}

QByteArray utf16Bytes(const QString& text) {
    QByteArray bytes;
    // Two bytes per UTF-16 unit, so a character outside the basic plane takes four.
    bytes.resize(text.size() * 2);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QString fromUtf16Bytes(const char* data, qsizetype size) {
    QString text(size / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(data, size / 2, text.data());
    return text;
}

} // namespace

quint32 JournalFormat::crc32(const char* data, qsizetype size) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 value = i;
            for (int bit = 0; bit < 8; ++bit) {
                // One step of the bit-reversed CRC-32 division, lowest bit first; the table holds
                // the result of eight steps for each byte value.
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            }
            entries[i] = value;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc = table[(crc ^ static_cast<quint8>(data[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray JournalFormat::snapshot(quint64 generation, const QString& text) {
    QByteArray out(kSnapshotMagic, 8);
    putU64(out, generation);
    const QByteArray body = utf16Bytes(text);
    putU64(out, static_cast<quint64>(body.size()));
    out.append(body);
    // Covers generation, length and text; the magic is left out, as restore() compares it
    // directly.
    putU32(out, crc32(out.constData() + 8, out.size() - 8));
    return out;
}

QByteArray JournalFormat::journalHeader(quint64 generation) {
    QByteArray out(kJournalMagic, 8);
    putU64(out, generation);
    // A changed generation would make a stale journal count on top of the snapshot that already holds its
    // edits.
    putU32(out, crc32(out.constData() + 8, 8));
    return out;
}

QByteArray JournalFormat::record(qsizetype start, qsizetype removed, const QString& inserted) {
    QByteArray payload;
    putU64(payload, static_cast<quint64>(start));
    putU64(payload, static_cast<quint64>(removed));
    payload.append(utf16Bytes(inserted));
    QByteArray out;
    out.reserve(payload.size() + 8);
    // Counts the payload only, without this field and the CRC. Inserting "ab" gives 8 + 8 + 4 = 20
    // here and a record of 28 bytes.
    putU32(out, static_cast<quint32>(payload.size()));
    out.append(payload);
    putU32(out, crc32(payload.constData(), payload.size()));
    return out;
}

namespace {

// The size of the journal's header, or 0 when `data` does not start with a whole one.
qsizetype headerSize(const char* data, qsizetype size) {
    // The size test comes first, so that neither memcmp nor getU32 reads past a short file.
    if (size >= kHeaderSize && std::memcmp(data, kJournalMagic, 8) == 0 &&
        getU32(data + 16) == JournalFormat::crc32(data + 8, 8)) {
        return kHeaderSize;
    }
    if (size >= kHeaderSizeV1 && std::memcmp(data, kJournalMagicV1, 8) == 0) {
        return kHeaderSizeV1;
    }
    return 0;
}

} // namespace

std::optional<quint64> JournalFormat::journalGeneration(const QByteArray& head) {
    if (headerSize(head.constData(), head.size()) == 0) {
        return std::nullopt;
    }
    return getU64(head.constData() + 8);
}

JournalFormat::Restored JournalFormat::restore(const QByteArray& snapshotBytes,
                                               const QByteArray& journalBytes) {
    Restored restored;
    bool haveSnapshot = false;
    if (!snapshotBytes.isEmpty()) {
        const char* data = snapshotBytes.constData();
        const qsizetype size = snapshotBytes.size();
        // 28 is the size of an empty text's snapshot: magic 8, generation 8, length 8, CRC 4.
        bool ok = size >= 28 && std::memcmp(data, kSnapshotMagic, 8) == 0;
        quint64 length = ok ? getU64(data + 16) : 0;
        // Bounds the stored length while it is still unsigned; only then is it fit for the casts
        // and offsets below.
        ok = ok && length % 2 == 0 && length <= static_cast<quint64>(size - 28);
        // The size must match exactly, so trailing bytes count as damage too.
        ok = ok && static_cast<qsizetype>(28 + length) == size &&
             getU32(data + 24 + length) == crc32(data + 8, 16 + static_cast<qsizetype>(length));
        if (ok) {
            restored.generation = getU64(data + 8);
            restored.text = fromUtf16Bytes(data + 24, static_cast<qsizetype>(length));
            haveSnapshot = true;
        } else {
            restored.snapshotDamaged = true;
        }
    }
    if (journalBytes.isEmpty()) {
        return restored;
    }
    const char* data = journalBytes.constData();
    const qsizetype size = journalBytes.size();
    const qsizetype header = headerSize(data, size);
    if (header == 0) {
        restored.journalDamaged = true;
        return restored;
    }
    const quint64 generation = getU64(data + 8);
    // Without a usable snapshot the text starts empty, and only a journal of generation 0 can
    // apply to that.
    if (haveSnapshot ? generation != restored.generation : generation != 0) {
        // Edits of another snapshot's time: a newer snapshot already holds them.
        restored.journalVoid = true;
        return restored;
    }
    restored.generation = generation;
    qsizetype at = header;
    while (at < size) {
        // Too short for a length field, as when a crash cut an append. The edits replayed so far
        // are kept.
        if (size - at < 4) {
            restored.journalDamaged = true;
            break;
        }
        const quint32 length = getU32(data + at);
        // A payload has at least its two 8-byte numbers, and whole UTF-16 units after them. With 4
        // to 7 bytes left the right side is negative, so the signed comparison rejects these as
        // well.
        if (length < 16 || length % 2 != 0 || static_cast<qsizetype>(length) > size - at - 8) {
            restored.journalDamaged = true;
            break;
        }
        const char* payload = data + at + 4;
        if (getU32(payload + length) != crc32(payload, length)) {
            restored.journalDamaged = true;
            break;
        }
        const quint64 start = getU64(payload);
        const quint64 removed = getU64(payload + 8);
        const auto textSize = static_cast<quint64>(restored.text.size());
        // Written as a subtraction because start + removed could wrap around. In a text of 6,
        // start 5 with removed 3 fails, since 3 > 1.
        if (start > textSize || removed > textSize - start) {
            restored.journalDamaged = true; // well-formed, but not an edit of this text
            break;
        }
        restored.text.replace(static_cast<qsizetype>(start), static_cast<qsizetype>(removed),
                              fromUtf16Bytes(payload + 16, length - 16));
        ++restored.records;
        // The length field and the CRC add 8 bytes to the payload.
        at += 8 + length;
    }
    return restored;
}
