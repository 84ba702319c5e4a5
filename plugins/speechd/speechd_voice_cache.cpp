/*
 * Stores the voice list as one binary file and loads it back, guarded by a header of magic number,
 * format number and key. write() and read() each work out key() afresh, so a list is accepted only
 * while the server, module and configuration files look as they did when it was written. The two
 * go through the fields in the same order, and a change to one needs the same change in the other.
 * Any mismatch or damage makes read() return nothing rather than part of a list.
 */
#include "plugins/speechd/speechd_voice_cache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

namespace {

constexpr quint32 kMagic = 0x51485643; // "QHVC"
// Raised whenever what is written changes: an older file then reads as none.
constexpr quint32 kFormat = 1;
// Fixed so that the encoding of strings and hashes does not shift with the Qt in use; reader and
// writer must set the same one.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// A missing path still adds a line, with "-" for size and time, so a file that appears later
// changes the key. A 120-byte /a/b modified at 5000 ms adds "/a/b", "120" and "5000", parted by
// tabs.
void describe(const QFileInfo& file, QCryptographicHash& hash) {
    const QByteArray line =
        file.exists() ? QFile::encodeName(file.absoluteFilePath()) + '\t' + QByteArray::number(file.size()) +
                            '\t' + QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n'
                      : QFile::encodeName(file.absoluteFilePath()) + "\t-\n";
    hash.addData(line);
}

} // namespace

SpeechdVoiceCache::SpeechdVoiceCache(QString file, QStringList identity)
    : m_file(std::move(file))
    , m_identity(std::move(identity)) {}

SpeechdVoiceCache SpeechdVoiceCache::forThisUser() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QStringList identity;
    // libspeechd starts the server it finds on the PATH.
    const QString server = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    // The bare name holds the place when no server is found.
    identity << (server.isEmpty() ? QStringLiteral("speech-dispatcher") : server);
    identity << QStringLiteral(QUILLHUB_SPEECHD_MODULE_DIR);
    identity << QStringLiteral("/etc/speech-dispatcher/speechd.conf")
             << QStringLiteral("/etc/speech-dispatcher/modules");
    if (!config.isEmpty()) {
        identity << config + QStringLiteral("/speech-dispatcher/speechd.conf")
                 << config + QStringLiteral("/speech-dispatcher/modules");
    }
    // An empty file name turns keeping off: read() returns nothing and write() returns false.
    return SpeechdVoiceCache(cache.isEmpty() ? QString() : cache + QStringLiteral("/quillhub/speechd-voices"),
                             identity);
}

QByteArray SpeechdVoiceCache::key() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(kFormat) + '\n');
    for (const QString& path : m_identity) {
        const QFileInfo info(path);
        describe(info, hash);
        if (info.isDir()) {
            // Sorted by name, because the hash depends on order. Subfolders are not entered.
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& entry : entries) {
                describe(entry, hash);
            }
        }
    }
    return hash.result().toHex();
}

std::optional<SpeechdVoiceCache::Voices> SpeechdVoiceCache::read() const {
    QFile file(m_file);
    if (m_file.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint32 format = 0;
    QByteArray key;
    in >> magic >> format >> key;
    // The key comes last, so the files are examined only when the header already matches.
    if (in.status() != QDataStream::Ok || magic != kMagic || format != kFormat || key != this->key()) {
        return std::nullopt;
    }
    quint32 count = 0;
    in >> count;
    Voices kept;
    // Never more than the file could hold: a damaged count must not reserve gigabytes.
    kept.voices.reserve(qsizetype(std::min<qint64>(count, file.size() / 8)));
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        VoiceRecord voice;
        in >> voice.locale >> voice.name;
        kept.voices.append(std::move(voice));
    }
    in >> kept.languageOfTag;
    // Bytes left over count as damage, and an empty list counts as none.
    if (in.status() != QDataStream::Ok || !in.atEnd() || kept.voices.isEmpty()) {
        return std::nullopt;
    }
    return kept;
}

bool SpeechdVoiceCache::write(const Voices& voices) const {
    if (m_file.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // Writes go to a temporary file that replaces the old one on commit(); a failure before that
    // leaves the old list in place.
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly)) {
        QDataStream out(&file);
        out.setVersion(kStreamVersion);
        out << kMagic << kFormat << key() << quint32(voices.voices.size());
        for (const VoiceRecord& voice : voices.voices) {
            out << voice.locale << voice.name;
        }
        out << voices.languageOfTag;
        if (out.status() == QDataStream::Ok && file.commit()) {
            return true;
        }
    }
    qWarning().noquote() << "speech-dispatcher: cannot keep the voice list in" << m_file << ":"
                         << file.errorString();
    return false;
}
