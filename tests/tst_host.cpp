// The host program: its window, its plug-ins and its channel, with the real App loaded.

#include "host/app_delegate.h"
#include "host/generated_plugin_registrant.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"
#include "runtime/method_channel.h"

#include <QApplication>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Linux reads aloud through speech-dispatcher's library, other systems through Qt TextToSpeech.
#ifdef Q_OS_LINUX
const QString kDefaultSpeech = QStringLiteral("SpeechdTextToSpeechPlugin");
#else
const QString kDefaultSpeech = QStringLiteral("QtTextToSpeechPlugin");
#endif

} // namespace

class TestHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondCopyBringsTheFirstToTheFront() {
        const QString key = QStringLiteral("quillhub-test-%1").arg(QCoreApplication::applicationPid());
        auto first = std::make_unique<SingleInstance>(key);
        QVERIFY(first->tryBecomePrimary());
        QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);
        SingleInstance second(key);
        QVERIFY(!second.tryBecomePrimary());
        QTRY_COMPARE(raised.size(), 1);
        // Once the first copy is gone, the next start is the first again.
        first.reset();
        SingleInstance third(key);
        QVERIFY(third.tryBecomePrimary());
    }

    void windowKeepsTheFrameOfItsInterfaceFile() {
        MainHostWindow window;
        QVERIFY2(window.viewController()->loadError().isEmpty(),
                 qPrintable(window.viewController()->loadError()));
        QCOMPARE(window.windowTitle(), QStringLiteral("ORBIwand"));
        QCOMPARE(window.size(), QSize(1024, 720));
        QVERIFY(window.centralWidget() == window.viewController()->view());
        QTRY_VERIFY(window.viewController()->engine().rootView());
        QCOMPARE(window.size(), QSize(1024, 720));
        QCOMPARE(window.menuBar()->actions().size(), 2);
    }

    void pluginsAreRegisteredInOrder() {
        MainHostWindow window;
        QCOMPARE(window.viewController()->engine().registry().keys(), generatedPluginNames());
        QCOMPARE(generatedPluginNames(),
                 (QStringList{kDefaultSpeech, "QtPackageInfoPlugin", "QtDirectoriesPlugin",
                              "QtBleCentralPlugin", "QtUrlOpenerPlugin"}));
    }

    void speechBackendFollowsTheEnvironment_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("registered");
        QTest::newRow("unset") << QByteArray() << kDefaultSpeech;
        QTest::newRow("qt") << QByteArray("qt") << QStringLiteral("QtTextToSpeechPlugin");
        QTest::newRow("anything else") << QByteArray("speechd") << kDefaultSpeech;
    }

    void speechBackendFollowsTheEnvironment() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, registered);
        if (setting.isNull()) {
            qunsetenv("QUILLHUB_TTS");
        } else {
            qputenv("QUILLHUB_TTS", setting);
        }
        const QString first = generatedPluginNames().value(0);
        qunsetenv("QUILLHUB_TTS");
        QCOMPARE(first, registered);
    }

    void utilsChannelAnswersUnknownMethodsAsNotImplemented() {
        MainHostWindow window;
        AppDelegate delegate;
        QVERIFY(!delegate.applicationDidFinishLaunching()); // no window yet
        delegate.setMainWindow(&window);
        QVERIFY(delegate.applicationDidFinishLaunching());

        runtime::MethodChannel channel(QString::fromLatin1(AppDelegate::kUtilsChannel),
                                       &window.viewController()->messenger());
        std::optional<runtime::MethodReply> reply;
        channel.invokeMethod(QStringLiteral("shareText"), QVariantMap{},
                             [&](runtime::MethodReply r) { reply = r; });
        QTRY_VERIFY(reply.has_value());
        QVERIFY(reply->isNotImplemented());
    }

    void missingAppIsReportedInTheWindow() {
        MainHostWindow window(QStringLiteral("/nonexistent/App"));
        QVERIFY(!window.viewController()->loadError().isEmpty());
        QVERIFY(!window.viewController()->engine().rootView());
    }

    // Last: it runs the application's event loop to its end.
    void closingTheWindowQuits() {
        AppDelegate delegate;
        QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
        MainHostWindow window;
        delegate.setMainWindow(&window);
        window.show();
        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
        QTimer::singleShot(300, &window, &QWidget::close);
        bool quitByTimeout = false;
        QTimer::singleShot(10000, qApp, [&] {
            quitByTimeout = true;
            QApplication::quit();
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!quitByTimeout);
    }
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
