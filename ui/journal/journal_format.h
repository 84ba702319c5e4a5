#pragma once

#include "ui/base/app_export.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of the text's journal on disk, as plain functions.
//
// A snapshot holds one whole text; the journal holds the edits made since:
// each a record of (start, removed, inserted text) in UTF-16 code units, the
// unit the text controller counts in. Both carry a generation number: a
// journal counts only on top of the snapshot of its own generation, so a
// crash between writing a new snapshot and starting its empty journal never
// replays edits twice. Every record, every snapshot and the journal's header
// carry a CRC-32: a torn or damaged tail is found, and everything before it
// still counts; a damaged generation never passes for another.
class APP_EXPORT JournalFormat {
public:
    static QByteArray snapshot(quint64 generation, const QString& text);
    static QByteArray journalHeader(quint64 generation);
    // One edit: `inserted` replaced `removed` units at `start`.
    static QByteArray record(qsizetype start, qsizetype removed, const QString& inserted);

    struct Restored {
        QString text;
        quint64 generation = 0;
        qsizetype records = 0; // edits replayed on top of the snapshot
        bool snapshotDamaged = false;
        bool journalDamaged = false; // a record (or the header) was cut short or wrong: the rest was ignored
        bool journalVoid = false;    // a whole journal of another snapshot's generation: none of it counts
    };
    // The text that `snapshotBytes` and `journalBytes` (either may be empty:
    // no file) leave behind. Never fails: damage ends the replay where it starts.
    static Restored restore(const QByteArray& snapshotBytes, const QByteArray& journalBytes);

    // The generation a journal's header names, read from the file's first
    // kJournalHeaderSize bytes; nothing when they hold no whole header.
    static std::optional<quint64> journalGeneration(const QByteArray& head);
    static constexpr qsizetype kJournalHeaderSize = 20;

    static quint32 crc32(const char* data, qsizetype size);
};
