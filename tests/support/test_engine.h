#pragma once

#include "runtime/engine.h"
#include "tests/support/fake_directories.h"
#include "tests/support/fake_package_info.h"
#include "tests/support/fake_url_opener.h"

#include <QCoroTask>

#include <memory>

// An engine with the fake plug-ins registered and attached to App, as the host
// would do with the real ones. Detaches (and flushes the log) when destroyed.
class TestEngine {
public:
    TestEngine();
    ~TestEngine();

    runtime::Engine& engine() { return m_engine; }
    FakeDirectories& directories() { return *m_directories; }
    FakeUrlOpener& urlOpener() { return *m_urlOpener; }
    FakePackageInfo& packageInfo() { return *m_packageInfo; }

    // Registers one more plug-in (a fake BLE central, a fake speech engine...).
    void add(const QString& key, std::shared_ptr<runtime::Plugin> plugin);

private:
    runtime::Engine m_engine;
    std::shared_ptr<FakeDirectories> m_directories = std::make_shared<FakeDirectories>();
    std::shared_ptr<FakeUrlOpener> m_urlOpener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakePackageInfo> m_packageInfo = std::make_shared<FakePackageInfo>();
};

// Runs a task to its end on a nested event loop and gives its result.
template <typename T>
T wait(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFile(const QString& path);

// Every message logged so far under `documentsDirectory` (after flushing the log), time stamps removed, in
// file order; the lines of a multi-line message stay together.
QStringList loggedMessages(const QString& documentsDirectory);
// How many of those messages start with `prefix`.
int loggedCount(const QString& documentsDirectory, const QString& prefix);
