#pragma once

#include "runtime/method_channel.h"

#include <QObject>
#include <QPointer>

class MainHostWindow;

// Application-level decisions of the host and the native utility channel.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr char kUtilsChannel[] = "app.channel.utils";

    explicit AppDelegate(QObject* parent = nullptr);

    void setMainWindow(MainHostWindow* window) { m_mainWindow = window; }
    MainHostWindow* mainWindow() const { return m_mainWindow; }

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Registers the channel "app.channel.utils" on the main window's engine.
    // False (with a console message) when there is no window or engine.
    bool applicationDidFinishLaunching();

private:
    void handleUtilsCall(const runtime::MethodCall& call, const runtime::MethodResult& result);

    QPointer<MainHostWindow> m_mainWindow;
};
