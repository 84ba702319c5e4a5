/*
 * Reads the name and version from QCoreApplication at each call, so values the program sets later
 * are seen too.
 */
#include "plugins/qt/qt_package_info_plugin.h"

#include <QCoreApplication>

void QtPackageInfoPlugin::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<QtPackageInfoPlugin>());
}

QString QtPackageInfoPlugin::appName() const {
    return QCoreApplication::applicationName();
}

QString QtPackageInfoPlugin::version() const {
    return QCoreApplication::applicationVersion();
}
