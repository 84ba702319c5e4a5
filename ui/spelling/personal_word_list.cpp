/*
 * Keeps a list of words in memory and mirrors it in a text file. load() has to run before the
 * first add(), because add() writes out the whole list in memory and so replaces what the file
 * held. A set answers lookups while a list beside it keeps the order for the file; the two change
 * together. With an empty m_path neither method touches a file.
 */
#include "ui/spelling/personal_word_list.h"

#include "plugins/api/directories_plugin.h"
#include "ui/base/app_runtime.h"
#include "ui/log/logger_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Decoding turns invalid bytes into U+FFFD, but a file can also hold that character as valid
// UTF-8; both count as damage. One stray control character, such as a NUL, condemns the whole
// file.
bool isDamagedText(const QString& text) {
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter ||
            (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
             c != QLatin1Char('\t'))) {
            return true;
        }
    }
    return false;
}

} // namespace

PersonalWordList::PersonalWordList(QString path)
    : m_path(std::move(path)) {}

QString PersonalWordList::defaultPath() {
    const auto directories = AppRuntime::plugin<DirectoriesPlugin>();
    const QString folder = directories ? directories->applicationDataDirectory() : QString();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kFileName);
}

bool PersonalWordList::load() {
    m_words.clear();
    m_order.clear();
    m_setAside.clear();
    if (m_path.isEmpty()) {
        return true;
    }
    QFile file(m_path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        LoggerUtils::d(QStringLiteral("spelling: personal word list unreadable: ") + m_path +
                       QStringLiteral(", ") + file.errorString());
        return true;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || isDamagedText(text)) {
        QString aside = m_path + QStringLiteral(".bad");
        // Takes the first free name of .bad, .bad2, .bad3 and so on, so copies put aside earlier
        // stay.
        for (int n = 2; QFileInfo::exists(aside); ++n) {
            aside = m_path + QStringLiteral(".bad") + QString::number(n);
        }
        if (QFile::rename(m_path, aside)) {
            m_setAside = aside;
            LoggerUtils::d(QStringLiteral("spelling: personal word list damaged, kept as ") + aside +
                           QStringLiteral(", starting a new one"));
        } else {
            LoggerUtils::d(QStringLiteral("spelling: personal word list damaged and could not be moved: ") +
                           m_path + QStringLiteral("; it is left as it is and not written"));
            // Without a path add() returns before it opens a file, so the damaged list that could
            // not be moved is not overwritten.
            m_path.clear();
        }
        return false;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also removes the \r that CRLF line ends leave after the split.
        line = line.trimmed();
        if (!line.isEmpty() && !m_words.contains(line)) {
            m_words.insert(line);
            m_order.append(line);
        }
    }
    return true;
}

bool PersonalWordList::add(const QString& word) {
    const QString entry = word.trimmed();
    if (entry.isEmpty() || m_words.contains(entry)) {
        return true;
    }
    m_words.insert(entry);
    m_order.append(entry);
    if (m_path.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place in commit(), so a failure part way
    // leaves the previous list intact. An error in write() makes commit() fail too.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        LoggerUtils::d(QStringLiteral("spelling: personal word list not written: ") + file.errorString());
        return false;
    }
    file.write(m_order.join(QLatin1Char('\n')).toUtf8());
    file.write("\n");
    if (!file.commit()) {
        LoggerUtils::d(QStringLiteral("spelling: personal word list not written: ") + file.errorString());
        return false;
    }
    return true;
}
