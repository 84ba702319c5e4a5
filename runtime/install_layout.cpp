/*
 * Tells an installed tree from a build tree or portable copy by looking at the folder layout, and
 * derives the folder of App's library from that answer.
 */
#include "runtime/install_layout.h"

#include <QDir>
#include <QFileInfo>

namespace runtime {

bool InstallLayout::isInstalled(const QString& executableDirectory) {
    if (executableDirectory.isEmpty()) {
        return false;
    }
    const QString binName = QStringLiteral(QUILLHUB_INSTALL_BIN_NAME);
    // A trailing slash leaves fileName() empty, so "/usr/bin/" counts as not installed.
    if (QFileInfo(executableDirectory).fileName() != binName) {
        return false;
    }
    const QString app =
        executableDirectory + QLatin1Char('/') + installedAppDirectory() + QLatin1Char('/') + appFileName();
    return QFileInfo(app).isFile();
}

QString InstallLayout::appDirectory(const QString& executableDirectory) {
    if (!isInstalled(executableDirectory)) {
        return executableDirectory;
    }
    // cleanPath() resolves the "..": /usr/bin with "../lib/quillhub" becomes /usr/lib/quillhub.
    return QDir::cleanPath(executableDirectory + QLatin1Char('/') + installedAppDirectory());
}

QString InstallLayout::installedAppDirectory() {
    return QStringLiteral(QUILLHUB_INSTALL_APP_DIR);
}

QString InstallLayout::appFileName() {
    return QStringLiteral(QUILLHUB_APP_FILE_NAME);
}

} // namespace runtime
