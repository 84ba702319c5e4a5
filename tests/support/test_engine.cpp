#include "tests/support/test_engine.h"

#include "ui/app_runtime.h"

#include <QFile>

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
