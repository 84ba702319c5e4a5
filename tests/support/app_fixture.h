#pragma once

#include "plugins/sim/simulated_pen.h"
#include "tests/support/test_engine.h"
#include "ui/my_app.h"

#include <QSize>
#include <QStringList>

#include <memory>

// One test case's application, for the programs that drive the pages and the
// link: an engine with the fake plug-ins and the simulated pen (in range,
// powered on), an empty documents folder (so an empty log), no settings, and
// the application root once the case starts it. Made in init() and destroyed
// in cleanup(), so that every program takes its world down in the same order,
// the one the destructor explains.
class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    TestEngine& engine() { return *m_engine; }
    SimulatedPen& pen() { return *m_pen; }

    // The application root with `firstPage` as its first page, not shown yet.
    MyApp& create(MyApp::PageFactory firstPage);
    // The same, shown at `size` as the host's window would be.
    MyApp& start(MyApp::PageFactory firstPage, QSize size);
    // The application root made last; only while there is one.
    MyApp& app() { return *m_app; }
    // The window closes: the application root and its pages go at once (a home
    // page ends the link as it goes); what they leave queued runs at the next settle().
    void closeApp();

    // Runs the event loop until the pen has delivered what it posted and the reactions have run.
    void settle();
    // The same after every job on the worker threads has ended, so its result has reached its page.
    void settleWorkers();
    // The log so far, time stamps removed; and only the messages that start with `prefix`.
    QStringList log();
    QStringList logged(const QString& prefix);

private:
    std::unique_ptr<TestEngine> m_engine;
    std::shared_ptr<SimulatedPen> m_pen;
    std::unique_ptr<MyApp> m_app;
};
