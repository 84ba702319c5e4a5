// The host program: its window, its plug-ins and its channel, with the real App loaded.

#include "host/app_delegate.h"
#include "host/generated_plugin_registrant.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"
#include "runtime/method_channel.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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

    // App makes the language the user picks the default locale and swaps its
    // catalogues, which sends each window a LanguageChange: the same here, without App.
    void menuAndAboutBoxSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("aboutTitle");
        QTest::addColumn<QString>("aboutText");
        QTest::newRow("de") << QLocale(QLocale::German) << QStringList{"&Datei", "&Hilfe"}
                            << QStringList{"&Beenden", "Über &quillhub"} << "Über quillhub"
                            << "Scanstift ORBIWand";
        QTest::newRow("de_CH: the language's catalogue")
            << QLocale(QLocale::German, QLocale::Switzerland) << QStringList{"&Datei", "&Hilfe"}
            << QStringList{"&Beenden", "Über &quillhub"} << "Über quillhub"
            << "Scanstift ORBIWand";
        QTest::newRow("ja") << QLocale(QLocale::Japanese) << QStringList{"ファイル(&F)", "ヘルプ(&H)"}
                            << QStringList{"終了(&Q)", "quillhubについて(&A)"} << "quillhubについて"
                            << "デスクトップアプリ";
        QTest::newRow("fr") << QLocale(QLocale::French) << QStringList{"&Fichier", "&Aide"}
                            << QStringList{"&Quitter", "À &propos de quillhub"} << "À propos de quillhub"
                            << "stylo scanner";
        QTest::newRow("es") << QLocale(QLocale::Spanish) << QStringList{"&Archivo", "A&yuda"}
                            << QStringList{"&Salir", "&Acerca de quillhub"} << "Acerca de quillhub"
                            << "lápiz escáner";
        QTest::newRow("it") << QLocale(QLocale::Italian) << QStringList{"&File", "&Aiuto"}
                            << QStringList{"&Esci", "&Informazioni su quillhub"} << "Informazioni su quillhub"
                            << "penna scanner";
        QTest::newRow("zh has no catalogue: English")
            << QLocale(QLocale::Chinese) << QStringList{"&File", "&Help"}
            << QStringList{"&Quit", "&About quillhub"} << "About quillhub"
            << "Desktop companion of the ORBIWand scanning pen.";
    }
    void menuAndAboutBoxSpeakTheInterfaceLanguage() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, actions);
        QFETCH(QString, aboutTitle);
        QFETCH(QString, aboutText);
        QLocale::setDefault(QLocale(QLocale::English));
        MainHostWindow window{QString()};
        const auto menuTexts = [&window] {
            QStringList texts;
            for (QAction* menu : window.menuBar()->actions()) {
                texts << menu->text();
            }
            return texts;
        };
        const auto actionTexts = [&window] {
            QStringList texts;
            for (QAction* menu : window.menuBar()->actions()) {
                for (QAction* action : menu->menu()->actions()) {
                    texts << action->text();
                }
            }
            return texts;
        };
        QCOMPARE(menuTexts(), (QStringList{"&File", "&Help"}));

        QLocale::setDefault(locale);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(qApp, &change);
        QTRY_COMPARE(menuTexts(), menus);
        QCOMPARE(actionTexts(), actions);
        QCOMPARE(window.windowTitle(), QStringLiteral("ORBIwand"));

        QString shownTitle;
        QString shownText;
        QTimer::singleShot(0, &window, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            shownTitle = box->windowTitle();
            shownText = box->text();
            box->accept();
        });
        window.menuBar()->actions().last()->menu()->actions().last()->trigger();
        QCOMPARE(shownTitle, aboutTitle);
        QVERIFY2(shownText.contains(aboutText), qPrintable(shownText));
        QVERIFY2(shownText.contains(QCoreApplication::applicationVersion()), qPrintable(shownText));

        // And back: English is the source text, no catalogue stays behind.
        QLocale::setDefault(QLocale(QLocale::English));
        QCoreApplication::sendEvent(qApp, &change);
        QTRY_COMPARE(menuTexts(), (QStringList{"&File", "&Help"}));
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
