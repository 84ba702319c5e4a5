#pragma once

#include "ui/base/app_export.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <string>

class Hunspell;

// One Hunspell dictionary (an .aff/.dic pair) behind a lock. A Hunspell handle
// keeps state between calls and is not safe to use from two threads at once;
// the text area asks about the words on screen on the GUI thread while the rest
// of the text is checked on a worker, so every call takes the lock. Calls are
// short (one word), so neither side waits long for the other.
class APP_EXPORT HunspellDictionary {
public:
    // Loads the pair; null when either file is missing or the dictionary's
    // encoding is one this program cannot convert to (every Debian dictionary is UTF-8).
    static std::unique_ptr<HunspellDictionary> load(const QString& affPath, const QString& dicPath);
    ~HunspellDictionary();

    bool isKnown(const QString& word) const;
    // At most `limit` suggestions, the dictionary's best first.
    QStringList suggest(const QString& word, int limit) const;
    // Known from now on, for as long as this handle lives.
    void add(const QString& word);

private:
    HunspellDictionary(std::unique_ptr<Hunspell> handle, bool latin1);
    std::string encoded(const QString& word) const;
    QString decoded(const std::string& bytes) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<Hunspell> m_handle;
    bool m_latin1 = false;
};
