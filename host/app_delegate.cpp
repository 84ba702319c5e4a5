/*
 * Serves one native method over a message channel: it turns a text into RTF and saves it to a
 * file. The main window has to be set before launching finishes, because the channel is registered
 * on the messenger of that window's view controller. A call then passes a check of its method name
 * and argument types, the RTF writer and an all-or-nothing file write, and is answered true or
 * false.
 */
#include "host/app_delegate.h"

#include "host/main_host_window.h"
#include "host/rtf_writer.h"

#include <QFile>
#include <QSaveFile>
#include <QVariantMap>

#include <cstdio>
#include <optional>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent) {}

void AppDelegate::setMainWindow(MainHostWindow* window) {
    m_mainWindow = window;
}

MainHostWindow* AppDelegate::mainWindow() const {
    // The QPointer turns null once the window is destroyed, and the cast keeps null as null. The
    // downcast holds because setMainWindow() accepts only a MainHostWindow.
    return static_cast<MainHostWindow*>(m_mainWindow.data());
}

bool AppDelegate::applicationDidFinishLaunching() {
    MainHostWindow* window = mainWindow();
    if (!window || !window->viewController()) {
        qCritical("quillhub: no main window with an engine; the channel %s is not available", kUtilsChannel);
        return false;
    }
    registerUtilsChannel(window->viewController()->messenger());
    return true;
}

void AppDelegate::registerUtilsChannel(runtime::Messenger& messenger) {
    runtime::MethodChannel channel(QString::fromLatin1(kUtilsChannel), &messenger);
    // The handler captures this, so the delegate has to stay alive for as long as calls can
    // arrive.
    channel.setMethodCallHandler([this](const runtime::MethodCall& call, runtime::MethodResult result) {
        handleUtilsCall(call, result);
    });
}

namespace {

// The map of texts a call carries, or nothing when the arguments are anything else.
std::optional<QVariantMap> textMap(const QVariant& arguments) {
    // Type ids are compared exactly, since toString() would convert quietly: {"text": 5} is
    // refused here instead of being written as "5".
    if (arguments.metaType().id() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    QVariantMap map = arguments.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().metaType().id() != QMetaType::QString) {
            return std::nullopt;
        }
    }
    return map;
}

void print(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Without the flush, a piped stdout could hold the line back in its buffer.
    std::fflush(stdout);
}

} // namespace

void AppDelegate::handleUtilsCall(const runtime::MethodCall& call, const runtime::MethodResult& result) {
    if (call.method != QLatin1String("textToRTF")) {
        result.notImplemented();
        return;
    }
    const std::optional<QVariantMap> arguments = textMap(call.arguments);
    if (!arguments) {
        result.success(false);
        return;
    }
    const auto text = arguments->constFind(QStringLiteral("text"));
    const auto path = arguments->constFind(QStringLiteral("path"));
    // Our caller always sends both; anything less is answered false, not guessed at.
    if (text == arguments->cend() || path == arguments->cend()) {
        result.success(false);
        return;
    }
    result.success(textToRTF(path->toString(), text->toString()));
}

bool AppDelegate::textToRTF(const QString& path, const QString& text) {
    const QByteArray data = rtf::textToRtf(text);
    if (data.isEmpty()) {
        print(QStringLiteral("无法生成RTF数据"));
        return false;
    }
    // Whole or not at all: the document replaces the file only once it is completely on disk.
    QSaveFile file(path);
    // The chain stops at the first failure, an empty path included, so commit(), which puts the
    // new file in place, runs only after the whole document was accepted.
    const bool written = !path.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(data) == data.size() && file.flush() && file.commit();
    if (!written) {
        file.cancelWriting();
        print(QStringLiteral("RTF文件写入") + path + QStringLiteral("失败"));
        return false;
    }
    print(QStringLiteral("RTF文件写入") + path + QStringLiteral("成功！"));
    return true;
}
