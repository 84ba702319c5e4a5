/*
 * Asks the directories plug-in for the documents folder on each call, and builds the application
 * folder's path from a given one.
 */
#include "ui/base/app_folder.h"

#include "plugins/api/directories_plugin.h"
#include "ui/base/app_runtime.h"

QString AppFolder::documentsDirectory() {
    const auto directories = AppRuntime::plugin<DirectoriesPlugin>();
    return directories ? directories->documentsDirectory() : QString();
}

QString AppFolder::in(const QString& documentsDirectory) {
    return documentsDirectory + QLatin1Char('/') + QLatin1String(kName);
}
