/*
 * Sets up the surroundings a UI test runs in and reads back what was logged. The constructor
 * publishes three fakes before attaching the engine to AppRuntime, and the destructor detaches it
 * while the engine still exists. The log readers flush first, then turn stamped files back into
 * messages that can be counted by prefix.
 */
#include "tests/support/test_engine.h"

#include "ui/base/app_runtime.h"

#include "ui/log/logger_utils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TestEngine::TestEngine() {
    add(QStringLiteral("FakePackageInfo"), m_packageInfo);
    add(QStringLiteral("FakeDirectories"), m_directories);
    add(QStringLiteral("FakeUrlOpener"), m_urlOpener);
    AppRuntime::attach(&m_engine);
}

TestEngine::~TestEngine() {
    AppRuntime::detach();
}

void TestEngine::add(const QString& key, std::shared_ptr<runtime::Plugin> plugin) {
    m_engine.registry().registrarFor(key).publish(std::move(plugin));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList loggedMessages(const QString& documentsDirectory) {
    LoggerUtils::flush();
    const QString folder = documentsDirectory + QStringLiteral("/ORBIwand");
    // Four colon-separated numbers and two spaces: "12:3:4:56  show toast:Copied" leaves "show
    // toast:Copied".
    static const QRegularExpression stamp(QStringLiteral("^\\d+:\\d+:\\d+:\\d+  "));
    QStringList messages;
    // entryList() sorts by name by default, so messages from several files follow the file names,
    // not the stamps.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("logger_*.txt")})) {
        const QString text = QString::fromUtf8(readFile(folder + QLatin1Char('/') + name));
        // Every line starts with a line feed: what precedes the first one belongs to no message.
        const QStringList raws = text.split(QLatin1Char('\n')).mid(1);
        for (const QString& raw : raws) {
            const QRegularExpressionMatch match = stamp.match(raw);
            if (match.hasMatch()) {
                messages << raw.mid(match.capturedLength());
            } else if (!messages.isEmpty()) {
                // A line without a stamp continues the message before it, with its line feed put
                // back; with no message yet, it is dropped.
                messages.last() += QLatin1Char('\n') + raw;
            }
        }
    }
    return messages;
}

int loggedCount(const QString& documentsDirectory, const QString& prefix) {
    int count = 0;
    for (const QString& message : loggedMessages(documentsDirectory)) {
        count += message.startsWith(prefix) ? 1 : 0;
    }
    return count;
}
