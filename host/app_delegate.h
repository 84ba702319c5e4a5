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

    void setMainWindow(MainHostWindow* window);
    MainHostWindow* mainWindow() const;

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Registers the channel "app.channel.utils" on the main window's engine.
    // False (with a console message) when there is no window or engine.
    bool applicationDidFinishLaunching();

    // Serves "app.channel.utils" on `messenger`: the one method "textToRTF", with
    // the arguments {"path": text, "text": text}, answered true or false.
    void registerUtilsChannel(runtime::Messenger& messenger);

    // Writes `text` as an RTF document to `path`, replacing the file's content.
    // Prints the outcome on the console; true when the file was written.
    bool textToRTF(const QString& path, const QString& text);

private:
    void handleUtilsCall(const runtime::MethodCall& call, const runtime::MethodResult& result);

    QPointer<QObject> m_mainWindow; // a MainHostWindow; QObject so that this header needs no window
};
