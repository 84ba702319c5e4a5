#pragma once

#include "plugins/api/directories_plugin.h"

#include <QString>

#include <mutex>

// Folders a test chooses. By default they lie inside the test's own world:
// documents in $HOME/Documents, the "executable" folder and the configuration
// folder in fresh folders beside it. Safe from any thread.
class FakeDirectories : public DirectoriesPlugin {
public:
    FakeDirectories();

    QString documentsDirectory() const override;
    QString executableDirectory() const override;
    QString applicationConfigDirectory() const override;
    // $HOME/.local/share/quillhub
    QString applicationDataDirectory() const override;

    void setDocumentsDirectory(const QString& path);
    void setExecutableDirectory(const QString& path);
    void setApplicationConfigDirectory(const QString& path);

private:
    mutable std::mutex m_mutex;
    QString m_documents;
    QString m_executable;
    QString m_config;
};
