// App's entry point: the engine loads this library and calls quillhub_app_main.

#include "runtime/engine.h"
#include "ui/base/app_export.h"
#include "ui/base/app_runtime.h"
#include "ui/log/logger_utils.h"
#include "ui/my_app.h"
#include "ui/page/my_home_page.h"

#include <QCoreApplication>

extern "C" APP_EXPORT void quillhub_app_main(runtime::Engine* engine) {
    AppRuntime::attach(engine);
    MyHomePage::preloadLaunchImage();
    // Lines logged just before the event loop ends still reach their file.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, engine, [] { LoggerUtils::flush(); });
    engine->runApp(new MyApp([] { return new MyHomePage; }));
}
