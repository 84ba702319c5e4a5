#pragma once

#include "ui/base/app_export.h"
#include "ui/spelling/personal_word_list.h"

#include <QChar>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class HunspellDictionary;

// Spelling in the scan language: which dictionary is in use, the user's own
// words and the words ignored for this run, and what the text area and the
// line joins ask (is this word known, what could it be instead).
//
// Dictionaries are the system's Hunspell pairs (/usr/share/hunspell), picked by
// the scan language: its own region first ("de-DE" → de_DE), then any region of
// the language (en-GB falls back to en_US rather than leaving English unchecked).
// Loading one takes a good part of a second for a large language, so it happens
// on a worker, once per dictionary and run (a scan language picked again, or
// switched back and forth, uses the one loaded before), and changed() tells
// when the new one is in use; until then words
// are taken as known, never marked wrongly. A language that has a dictionary
// package but none installed is told once per run through dictionaryMissing()
// (and a log line), which the shell turns into one toast; languages written
// without spaces (Japanese, Chinese, Thai) have none and are never checked.
//
// One checker serves the program (instance()); tests make their own.
class APP_EXPORT SpellChecker : public QObject {
    Q_OBJECT
public:
    // What a worker needs to judge words on its own thread while the GUI thread goes on:
    // the dictionary is shared (and locked per call), the word sets are copies.
    struct Snapshot {
        std::shared_ptr<HunspellDictionary> dictionary;
        QSet<QString> extraWords;
        QChar::Script script = QChar::Script_Unknown;
        quint64 generation = 0;
        bool isActive() const { return dictionary != nullptr; }
        bool isKnown(const QString& word) const;
    };

    explicit SpellChecker(QObject* parent = nullptr);
    ~SpellChecker() override;

    static SpellChecker& instance();

    // Where dictionaries are looked for, in order; by default the system's folders.
    void setDictionaryFolders(const QStringList& folders);
    QStringList dictionaryFolders() const { return m_folders; }
    // Where the personal word list lives; loads it. By default PersonalWordList::defaultPath(),
    // read when the checker is first used.
    void setPersonalListPath(const QString& path);
    QString personalListPath() const;

    // The scan language ("de-DE"); the dictionary is loaded in the background.
    void setLanguage(const QString& langId);
    QString language() const { return m_language; }
    // Whether a dictionary for the language is loaded and in use.
    bool hasDictionary() const { return m_dictionary != nullptr; }
    // Whether the language's dictionary is still being loaded.
    bool isLoading() const { return !m_wanted.isEmpty() && m_loading.contains(m_wanted); }
    // The script the language's dictionary covers; Script_Unknown when its text is never checked.
    QChar::Script script() const { return m_script; }

    // Checking turned on or off by the user (the settings page).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Whether words are being judged: on, and a dictionary in use.
    bool isActive() const { return m_enabled && m_dictionary; }

    // Whether the word is fine: known to the dictionary, one of the user's words, ignored,
    // or not a word this dictionary can judge (another script). True while not active.
    bool isKnown(const QString& word) const;
    // Whether the dictionary (or the user's list) knows the word, whether or not checking
    // is on: the line joins ask this. False without a dictionary.
    bool dictionaryKnows(const QString& word) const;
    // Up to `limit` replacements, best first.
    QStringList suggestions(const QString& word, int limit = 5) const;
    // Known from now on and after a restart.
    void addToDictionary(const QString& word);
    // Known until the program ends.
    void ignore(const QString& word);

    Snapshot snapshot() const;
    // Changes with each change of what isKnown() answers.
    quint64 generation() const { return m_generation; }

    // The Debian package that brings the dictionary of `langId` ("hunspell-de-de"); "" when
    // there is none.
    static QString dictionaryPackage(const QString& langId);
    // The .aff/.dic base path for `langId` in `folders` ("/usr/share/hunspell/de_DE"), or "".
    static QString findDictionary(const QString& langId, const QStringList& folders);

Q_SIGNALS:
    // What isKnown() answers changed (dictionary, language, words, on or off): marks are redone.
    void changed();
    // The language has a dictionary package that is not installed; sent once per language and run.
    void dictionaryMissing(const QString& langId, const QString& package);

private:
    void ensurePersonalList() const;
    void bump();

    QStringList m_folders;
    QString m_language;
    QChar::Script m_script = QChar::Script_Unknown;
    bool m_enabled = true;
    void useLoaded(const QString& base, std::shared_ptr<HunspellDictionary> dictionary);

    std::shared_ptr<HunspellDictionary> m_dictionary;
    QString m_wanted; // the base path of the language's dictionary, "" for none
    // Dictionaries loaded in this run, and those being loaded, by base path.
    QHash<QString, std::shared_ptr<HunspellDictionary>> m_loaded;
    QHash<QString, QFutureWatcher<std::shared_ptr<HunspellDictionary>>*> m_loading;
    mutable std::unique_ptr<PersonalWordList> m_personal;
    QSet<QString> m_ignored;
    QSet<QString> m_toldMissing;
    quint64 m_generation = 1;
};
