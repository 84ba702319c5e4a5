/*
 * Asks Qt for the user's directories and works out where the program's own file lies, each time it
 * is called.
 */
#include "plugins/qt/qt_directories_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Turns "/srv/docs//" into "/srv/docs"; a lone "/" keeps its slash and an empty path stays empty.
QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

} // namespace

void QtDirectoriesPlugin::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<QtDirectoriesPlugin>());
}

QString QtDirectoriesPlugin::documentsDirectory() const {
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString QtDirectoriesPlugin::executableDirectory() const {
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    // Follows symbolic links to the real file. canonicalFilePath() is empty when the file does not
    // exist, hence the fall-back to the absolute path.
    const QString resolved = executable.canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? executable.absoluteFilePath() : resolved).absolutePath();
}

QString QtDirectoriesPlugin::applicationConfigDirectory() const {
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString QtDirectoriesPlugin::applicationDataDirectory() const {
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
