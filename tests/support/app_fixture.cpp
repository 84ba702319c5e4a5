#include "tests/support/app_fixture.h"

#include "tests/support/ble_test_support.h"
#include "ui/link/ble_common.h"
#include "ui/link/ble_helper.h"
#include "ui/log/logger_utils.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

AppFixture::AppFixture()
    : m_engine(std::make_unique<TestEngine>())
    , m_pen(std::make_shared<SimulatedPen>()) {
    // The last case's lines are written before its folder goes: none of them turns up in this case's log.
    LoggerUtils::flush();
    QDir(m_engine->directories().documentsDirectory()).removeRecursively();
    QFile::remove(m_engine->directories().executableDirectory() + QStringLiteral("/cache.txt"));
    m_engine->add(QStringLiteral("SimulatedPen"), m_pen);
}

AppFixture::~AppFixture() {
    // Jobs still running on worker threads report to their pages while those stand.
    settleWorkers();
    // The link stops before the application goes. In the program the link belongs to the
    // home page, which ends it while the page stack is taken down and the state holders it
    // publishes to still stand (MyApp deletes its pages first). A case that started the link
    // on a page of its own has no home page to do that, so it is done here, and the pen's
    // answers to the disconnection arrive while the application is whole: the link never
    // outlives the holders it writes to, as in the program. The other way round it would run
    // on for a while with its context gone, a state the program never reaches. With a home
    // page the link is gone already when the page closes, and the page finds nothing to end.
    BLEHelper::INSTANCE.dispose();
    settle();
    m_app.reset();
    // What the closing pages started (settings written on workers, deferred deletes) ends
    // before the plug-ins and folders it uses go.
    settleWorkers();
    // Cases that wait for the scan's end shorten its tick; the next case counts in seconds again.
    CommonBle::setScanTickInterval(std::chrono::seconds(1));
    m_pen.reset();
    m_engine.reset();
}

MyApp& AppFixture::create(MyApp::PageFactory firstPage) {
    m_app = std::make_unique<MyApp>(std::move(firstPage));
    return *m_app;
}

MyApp& AppFixture::start(MyApp::PageFactory firstPage, QSize size) {
    MyApp& app = create(std::move(firstPage));
    app.resize(size);
    app.show();
    return app;
}

void AppFixture::closeApp() {
    m_app.reset();
}

void AppFixture::settle() {
    bletest::settle(*m_pen);
}

void AppFixture::settleWorkers() {
    QThreadPool::globalInstance()->waitForDone();
    settle();
}

QStringList AppFixture::log() {
    return bletest::logLines(*m_engine);
}

QStringList AppFixture::logged(const QString& prefix) {
    return bletest::linesStartingWith(log(), prefix);
}
