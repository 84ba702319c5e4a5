#pragma once

#include "ui/base/app_export.h"
#include "ui/languages/language_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// The rows of the language list page, worked out from the language list asset
// and, for the read voice, the synthesizer's voices. Plain functions without
// widgets: the voice rows are built on a worker thread (ten thousand voices
// against forty entries), and tests call them directly.
class APP_EXPORT LanguageRows {
public:
    struct Row {
        QString langId;
        // What the row shows and what a pick stores as "langName".
        QString name;
        // What the list's filter searches (SelectionListModel::fold): the shown name, the entry's
        // names in the other interface languages, its id and, for a voice, the voice's name.
        // Someone looking for French finds it by typing "Français" in any interface language.
        QString searchText;
    };
    struct VoiceResult {
        QList<Row> rows;
        // Voice/entry pairs compared.
        qint64 compared = 0;
        // Why the walk stopped early; "" when it went through.
        QString error;
    };

    // The entry's display name in the interface language `code`; an entry
    // without one shows its English name, and one without that its id.
    static QString displayName(const LanguageEntry& entry, const QString& code);

    // One row per entry, sorted by the shown name.
    static QList<Row> forScan(const QList<LanguageEntry>& entries, const QString& code);

    // One row per voice whose locale (VoiceChoice::normalisedLocale) is an
    // entry's id: the entry's display name, a blank and the voice's cleaned
    // name, sorted by that text. `voicesJson` must be a JSON array of objects
    // with text "locale" and, for a voice that matches, text "name"; the first
    // fault ends the walk, keeps the rows found so far and is named in
    // `error`. Logs "load langId:" and "newName:" for each voice that matches
    // and, at the end, "load langId pairs compared:" with the count. Safe on
    // any thread; stops early (with the rows so far) once `cancel` is set.
    static VoiceResult forVoices(const QList<LanguageEntry>& entries, const QByteArray& voicesJson,
                                 const QString& code, const std::atomic<bool>* cancel = nullptr);

    // Ascending by the shown name, compared code unit by code unit; equal names keep their order.
    static void sortByName(QList<Row>& rows);
};
