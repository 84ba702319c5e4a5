/*
 * Hands out folder paths that start under the home directory and that a test can replace while
 * other threads read them. The getters return copies made under the mutex that the setters also
 * take, so a reader sees either the old path or the new one.
 */
#include "tests/support/fake_directories.h"

#include <QDir>

FakeDirectories::FakeDirectories()
    : m_documents(QDir::homePath() + QStringLiteral("/Documents"))
    , m_executable(QDir::homePath() + QStringLiteral("/app"))
    , m_config(QDir::homePath() + QStringLiteral("/.config/quillhub")) {
    // Just this folder is created here; the constructor leaves the documents and configuration
    // folders uncreated.
    QDir().mkpath(m_executable);
}

QString FakeDirectories::documentsDirectory() const {
    std::lock_guard lock(m_mutex);
    return m_documents;
}

QString FakeDirectories::executableDirectory() const {
    std::lock_guard lock(m_mutex);
    return m_executable;
}

QString FakeDirectories::applicationConfigDirectory() const {
    std::lock_guard lock(m_mutex);
    return m_config;
}

// Needs no lock, as it reads no member: this path follows the home directory and has no setter.
QString FakeDirectories::applicationDataDirectory() const {
    return QDir::homePath() + QStringLiteral("/.local/share/quillhub");
}

void FakeDirectories::setDocumentsDirectory(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_documents = path;
}

void FakeDirectories::setExecutableDirectory(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_executable = path;
}

void FakeDirectories::setApplicationConfigDirectory(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_config = path;
}
