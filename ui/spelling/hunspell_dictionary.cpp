/*
 * Wraps a Hunspell handle so that callers work with QString while the library gets bytes in the
 * dictionary's own encoding. load() settles that encoding once, and every later call converts
 * through encoded() and decoded(). Conversion happens outside the mutex, which is held just for
 * the library call.
 */
#include "ui/spelling/hunspell_dictionary.h"

#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

std::unique_ptr<HunspellDictionary> HunspellDictionary::load(const QString& affPath, const QString& dicPath) {
    if (!QFileInfo(affPath).isFile() || !QFileInfo(dicPath).isFile()) {
        return nullptr;
    }
    auto handle = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                             QFile::encodeName(dicPath).constData());
    // Upper-cased because the comparisons below are case-sensitive.
    const QString encoding = QString::fromStdString(handle->get_dict_encoding()).toUpper();
    bool latin1 = false;
    if (encoding == QLatin1String("ISO8859-1") || encoding == QLatin1String("ISO-8859-1")) {
        latin1 = true;
    } else if (encoding != QLatin1String("UTF-8")) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<HunspellDictionary>(new HunspellDictionary(std::move(handle), latin1));
}

HunspellDictionary::HunspellDictionary(std::unique_ptr<Hunspell> handle, bool latin1)
    : m_handle(std::move(handle))
    , m_latin1(latin1) {}

// Defined here, where Hunspell is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
HunspellDictionary::~HunspellDictionary() = default;

std::string HunspellDictionary::encoded(const QString& word) const {
    return m_latin1 ? word.toLatin1().toStdString() : word.toStdString();
}

QString HunspellDictionary::decoded(const std::string& bytes) const {
    return m_latin1 ? QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))
                    : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool HunspellDictionary::isKnown(const QString& word) const {
    // A word Latin-1 cannot hold is none of such a dictionary's words.
    if (m_latin1 && QString::fromLatin1(word.toLatin1()) != word) {
        // Converting to Latin-1 loses such characters, so the round trip differs, and the lookup
        // would be for another word.
        return false;
    }
    const std::string bytes = encoded(word);
    std::lock_guard lock(m_mutex);
    return m_handle->spell(bytes);
}

QStringList HunspellDictionary::suggest(const QString& word, int limit) const {
    std::vector<std::string> found;
    {
        const std::string bytes = encoded(word);
        std::lock_guard lock(m_mutex);
        // Moved out to a local list so that decoding runs after the lock is released.
        found = m_handle->suggest(bytes);
    }
    QStringList suggestions;
    for (const std::string& entry : found) {
        // The limit trims the result only, after Hunspell has done its full search; zero or less
        // gives an empty list.
        if (suggestions.size() >= limit) {
            break;
        }
        suggestions.append(decoded(entry));
    }
    return suggestions;
}

void HunspellDictionary::add(const QString& word) {
    const std::string bytes = encoded(word);
    std::lock_guard lock(m_mutex);
    m_handle->add(bytes);
}
