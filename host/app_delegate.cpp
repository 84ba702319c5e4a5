#include "host/app_delegate.h"

#include "host/main_host_window.h"

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent) {}

bool AppDelegate::applicationDidFinishLaunching() {
    if (!m_mainWindow || !m_mainWindow->viewController()) {
        qCritical("quillhub: no main window with an engine; the channel %s is not available", kUtilsChannel);
        return false;
    }
    runtime::MethodChannel channel(QString::fromLatin1(kUtilsChannel),
                                   &m_mainWindow->viewController()->messenger());
    channel.setMethodCallHandler([this](const runtime::MethodCall& call, runtime::MethodResult result) {
        handleUtilsCall(call, result);
    });
    return true;
}

void AppDelegate::handleUtilsCall(const runtime::MethodCall&, const runtime::MethodResult& result) {
    result.notImplemented();
}
