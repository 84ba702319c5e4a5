#pragma once

#include "ui/base/app_export.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The words the user added to the dictionary ("Add to dictionary"), one a line
// in a UTF-8 file in the user's data folder, used in every scan language from
// then on. A file that cannot be read as such a list (not UTF-8, control
// characters) is not overwritten: it is renamed aside with ".bad" (and a number
// when that name is taken), a log line says where it went, and the list starts
// afresh, so the user's words are never lost without a trace.
class APP_EXPORT PersonalWordList {
public:
    // Empty `path`: a list that lives only in memory (no data folder known).
    explicit PersonalWordList(QString path = QString());

    // <data folder>/personal_words.txt, or "" when the platform tells no data folder.
    static QString defaultPath();

    // Reads the file; false (and the list empty) when it was damaged and has been put aside.
    bool load();
    // Adds the word and writes the file; false when the file could not be written
    // (the word is still known for this run).
    bool add(const QString& word);
    bool contains(const QString& word) const { return m_words.contains(word); }
    QStringList words() const { return m_order; }
    QString path() const { return m_path; }
    // Where the damaged file was put aside by the last load(), or "".
    QString setAsidePath() const { return m_setAside; }

    static constexpr char kFileName[] = "personal_words.txt";

private:
    QString m_path;
    QString m_setAside;
    QSet<QString> m_words;
    QStringList m_order;
};
