/*
 * Hands a link to the desktop, but only if it is an existing local file or an http, https or
 * mailto address.
 */
#include "plugins/qt/qt_url_opener_plugin.h"

#include <QDesktopServices>
#include <QFileInfo>

void QtUrlOpenerPlugin::registerWith(runtime::PluginRegistrar& registrar) {
    registrar.publish(std::make_shared<QtUrlOpenerPlugin>());
}

bool QtUrlOpenerPlugin::canOpen(const QUrl& url) const {
    if (!url.isValid()) {
        return false;
    }
    // Local files are judged by existence alone, so the list of schemes below does not apply to
    // them.
    if (url.isLocalFile()) {
        return QFileInfo::exists(url.toLocalFile());
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

bool QtUrlOpenerPlugin::open(const QUrl& url) {
    return canOpen(url) && QDesktopServices::openUrl(url);
}
