// The host program: its window, its plug-ins and its channel, with the real App loaded.

#include "host/app_delegate.h"
#include "host/ble_central_switch.h"
#include "host/command_line.h"
#include "host/generated_plugin_registrant.h"
#include "host/main_host_window.h"
#include "host/single_instance.h"
#include "plugins/sim/sample_pen.h"
#include "runtime/method_channel.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

// Linux reads aloud through speech-dispatcher's library, other systems through Qt TextToSpeech.
#ifdef Q_OS_LINUX
const QString kDefaultSpeech = QStringLiteral("SpeechdTextToSpeechPlugin");
#else
const QString kDefaultSpeech = QStringLiteral("QtTextToSpeechPlugin");
#endif

// Looks through the whole widget tree below `window` for a label with exactly this text.
// isVisible() is false while any ancestor is hidden, so the window must have been shown before
// this can return true.
bool showsLabel(const QWidget& window, const QString& text) {
    const auto labels = window.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&text](const QLabel* label) { return label->isVisible() && label->text() == text; });
}

// The menu entry of `window` with this text, or null.
QAction* menuAction(const QMainWindow& window, const QString& text) {
    // The comparison is exact, mnemonic ampersand included: an entry with the text "&Quit" is not
    // found by "Quit". Every top-level action has to own a menu, because menu() is used without a
    // check. The first match in menu order wins.
    for (QAction* menu : window.menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
    }
    // Callers check for null with QVERIFY before they trigger the action.
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. They all share one process and one
// QApplication, so the default locale, the environment and the simulated-pen switch carry over
// from one test to the next. A new test that changes such state has to set it back, and has to
// stay above closingTheWindowQuits.
class TestHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondCopyBringsTheFirstToTheFront() {
        // The process id keeps the key apart from that of another test run on the same machine:
        // process 4242 uses "quillhub-test-4242".
        const QString key = QStringLiteral("quillhub-test-%1").arg(QCoreApplication::applicationPid());
        // Held by pointer so that the first copy can be destroyed in the middle of the test while
        // `second` still exists.
        auto first = std::make_unique<SingleInstance>(key);
        QVERIFY(first->tryBecomePrimary());
        // The spy is attached before the second copy starts, otherwise the signal could be emitted
        // before anything counts it.
        QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);
        SingleInstance second(key);
        // The refused attempt is itself what asks the first copy to come forward; no further call
        // is made on `second`.
        QVERIFY(!second.tryBecomePrimary());
        // The request reaches the first copy through the event loop, so the test waits for it.
        QTRY_COMPARE(raised.size(), 1);
        // Once the first copy is gone, the next start is the first again.
        first.reset();
        // `second` is still alive with the same key here. As it never became primary, it must not
        // keep the third copy from doing so.
        SingleInstance third(key);
        QVERIFY(third.tryBecomePrimary());
    }

    void windowKeepsTheFrameOfItsInterfaceFile() {
        MainHostWindow window;
        // The second argument makes a failure print the reason for the load error instead of only
        // the failed condition.
        QVERIFY2(window.viewController()->loadError().isEmpty(),
                 qPrintable(window.viewController()->loadError()));
        QCOMPARE(window.windowTitle(), QStringLiteral("ORBIwand"));
        QCOMPARE(window.size(), QSize(1024, 720));
        QVERIFY(window.centralWidget() == window.viewController()->view());
        // The root view appears only after the event loop has run. The size is compared again
        // afterwards, because content that arrives late must not resize the window.
        QTRY_VERIFY(window.viewController()->engine().rootView());
        QCOMPARE(window.size(), QSize(1024, 720));
        QCOMPARE(window.menuBar()->actions().size(), 2);
    }

    // App makes the language the user picks the default locale and swaps its
    // catalogues, which sends each window a LanguageChange: the same here, without App.
    void menuAndAboutBoxSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("menus");
        // The entries of all menus in one flat list, in menu order; the empty string stands for an
        // entry without text.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("aboutTitle");
        // Only a piece of the about text, looked up with contains(), so the rest of the wording
        // may change without touching the rows.
        QTest::addColumn<QString>("aboutText");
        QTest::newRow("de") << QLocale(QLocale::German) << QStringList{"&Datei", "&Hilfe"}
                            << QStringList{"&Beenden", "Ohne Stift ausprobieren", "Tastenkürzel", "",
                                           "Über &quillhub"}
                            << "Über quillhub"
                            << "Scanstift ORBIWand";
        QTest::newRow("de_CH: the language's catalogue")
            << QLocale(QLocale::German, QLocale::Switzerland) << QStringList{"&Datei", "&Hilfe"}
            << QStringList{"&Beenden", "Ohne Stift ausprobieren", "Tastenkürzel", "", "Über &quillhub"}
            << "Über quillhub"
            << "Scanstift ORBIWand";
        QTest::newRow("ja") << QLocale(QLocale::Japanese) << QStringList{"ファイル(&F)", "ヘルプ(&H)"}
                            << QStringList{"終了(&Q)", "ペンなしで試す", "キーボードショートカット", "",
                                           "quillhubについて(&A)"}
                            << "quillhubについて"
                            << "デスクトップアプリ";
        QTest::newRow("fr") << QLocale(QLocale::French) << QStringList{"&Fichier", "&Aide"}
                            << QStringList{"&Quitter", "Essayer sans stylo", "Raccourcis clavier", "",
                                           "À &propos de quillhub"}
                            << "À propos de quillhub"
                            << "stylo scanner";
        QTest::newRow("es") << QLocale(QLocale::Spanish) << QStringList{"&Archivo", "A&yuda"}
                            << QStringList{"&Salir", "Probar sin bolígrafo", "Atajos de teclado", "",
                                           "&Acerca de quillhub"}
                            << "Acerca de quillhub"
                            << "lápiz escáner";
        QTest::newRow("it") << QLocale(QLocale::Italian) << QStringList{"&File", "&Aiuto"}
                            << QStringList{"&Esci", "Prova senza penna", "Scorciatoie da tastiera", "",
                                           "&Informazioni su quillhub"}
                            << "Informazioni su quillhub"
                            << "penna scanner";
        QTest::newRow("zh has no catalogue: English")
            << QLocale(QLocale::Chinese) << QStringList{"&File", "&Help"}
            << QStringList{"&Quit", "Try without a pen", "Keyboard shortcuts", "", "&About quillhub"}
            << "About quillhub"
            << "Desktop companion of the ORBIWand scanning pen.";
    }
    // Starts in English, switches the default locale, sends the event, and then reads the menus
    // and the about box. The window is built once and must retranslate itself in place, as it is
    // never recreated.
    void menuAndAboutBoxSpeakTheInterfaceLanguage() {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, actions);
        QFETCH(QString, aboutTitle);
        QFETCH(QString, aboutText);
        // Set before the window is built, so that the starting texts are the same whatever the
        // language of the machine.
        QLocale::setDefault(QLocale(QLocale::English));
        // Braces are needed: with round brackets, window(QString()) would be parsed as the
        // declaration of a function.
        MainHostWindow window{QString()};
        // A lambda rather than a stored list, because QTRY_COMPARE evaluates its expression again
        // on each try and has to see the current texts.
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
        // QApplication hands a LanguageChange on to the top-level widgets as posted events, so the
        // window hears of it only once the event loop runs. That is why the next comparison waits.
        // sendEvent does not take ownership, so the same event on the stack can be sent again
        // below.
        QCoreApplication::sendEvent(qApp, &change);
        QTRY_COMPARE(menuTexts(), menus);
        // No waiting here: once the menu titles have changed, their entries must have changed in
        // the same step.
        QCOMPARE(actionTexts(), actions);
        // The window title is a name and stays the same in every language.
        QCOMPARE(window.windowTitle(), QStringLiteral("ORBIwand"));

        QString shownTitle;
        QString shownText;
        // Has to be armed before the about entry is triggered. The box is modal and trigger()
        // returns only after it is closed, so this runs inside the box's own event loop. The
        // strings are captured by reference and are filled by the time trigger() returns.
        QTimer::singleShot(0, &window, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Both texts are copied before accept(), since the box may be gone once it is closed.
            shownTitle = box->windowTitle();
            shownText = box->text();
            box->accept();
        });
        // The about entry is found by position, the last one of the last menu, because its text
        // differs from row to row.
        window.menuBar()->actions().last()->menu()->actions().last()->trigger();
        QCOMPARE(shownTitle, aboutTitle);
        QVERIFY2(shownText.contains(aboutText), qPrintable(shownText));
        QVERIFY2(shownText.contains(QCoreApplication::applicationVersion()), qPrintable(shownText));

        // And back: English is the source text, no catalogue stays behind.
        QLocale::setDefault(QLocale(QLocale::English));
        QCoreApplication::sendEvent(qApp, &change);
        QTRY_COMPARE(menuTexts(), (QStringList{"&File", "&Help"}));
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("run");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("simulatedPen");
        QTest::addColumn<QString>("printed"); // a piece of what it prints (output or error)
        QTest::newRow("nothing") << QStringList{} << true << 0 << false << "";
        QTest::newRow("simulated pen") << QStringList{"--simulated-pen"} << true << 0 << true << "";
        // The list goes straight to parse(), without QApplication having taken out its own options
        // first. So the parser has to accept -platform together with its value; otherwise
        // "offscreen" would count as an unexpected argument and give exit code 2.
        QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << true << 0 << false << "";
        QTest::newRow("help") << QStringList{"--help"} << false << 0 << false << "--simulated-pen";
        QTest::newRow("help, short") << QStringList{"-h"} << false << 0 << false << "Usage: quillhub";
        // The version text carries the name of the running application, which is this test's
        // binary, even though the first argument says quillhub.
        QTest::newRow("version") << QStringList{"--version"} << false << 0 << false << "tst_host";
        // Misuse ends with exit code 2 and its message goes to `error`, not to `output`.
        QTest::newRow("unknown option") << QStringList{"--simulate-pen"} << false << 2 << false
                                        << "quillhub: Unknown option 'simulate-pen'.\nTry 'quillhub --help'";
        QTest::newRow("an argument") << QStringList{"notes.txt"} << false << 2 << false
                                     << "unexpected argument 'notes.txt'";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, run);
        QFETCH(int, exitCode);
        QFETCH(bool, simulatedPen);
        QFETCH(QString, printed);
        // The program name goes first, as in argv; parse() expects it there and does not treat it
        // as an argument.
        const CommandLine line = CommandLine::parse(QStringList{"quillhub"} + arguments);
        QCOMPARE(line.run, run);
        QCOMPARE(line.exitCode, exitCode);
        QCOMPARE(line.simulatedPen, simulatedPen);
        // The exit code chooses where to look: `output` for 0, `error` for anything else. A
        // failure prints both.
        QVERIFY2((exitCode == 0 ? line.output : line.error).contains(printed),
                 qPrintable(line.output + line.error));
        // `output` is filled only when the program ends with success instead of running. For
        // --help, run is false and the code is 0, so it must not be empty; for --simulate-pen the
        // code is 2, so it must be.
        QCOMPARE(line.output.isEmpty(), run || exitCode != 0);
    }

    void theSwitchHandsTheLinkToAnotherCentral() {
        // The test keeps its own reference to both pens, so it can still question the first one
        // after the switch has let it go.
        auto first = std::make_shared<SimulatedPen>();
        auto second = std::make_shared<SimulatedPen>();
        BleCentralSwitch central(first);
        QStringList events;
        // The callbacks are set on the switch, not on a pen, and are never set again below. They
        // have to survive switchTo() and then report on the second pen.
        central.setScanResultCallback([&](const BleDevice& device) {
            events << "found " + device.id;
            central.connect(device.id);
        });
        central.setConnectionChangeCallback([&](const QString& id, bool connected, const QString&) {
            events << (connected ? "up " : "down ") + id;
        });
        int resets = 0;
        central.setResetCallback([&] { ++resets; });
        central.startScan(BleScanFilter{{SimulatedPen::kServiceId}, {}, {}});
        QTRY_VERIFY(first->isConnected());
        // Drops the events of the first connection, so that whatever is in the list later was
        // caused by the switch.
        events.clear();

        central.switchTo(second);
        QTRY_COMPARE(resets, 1);
        // The old pen was let go of and its scan stopped, without a word to the program.
        QVERIFY(!first->isConnected());
        QVERIFY(!first->isScanning());
        // The link is ended by one explicit request, not merely by giving up the pointer.
        QCOMPARE(first->disconnectRequests(), 1);
        // With its callback removed, the old pen can no longer report devices to the program.
        QVERIFY(!first->hasScanResultCallback());
        QCOMPARE(events, QStringList());
        // The program's next scan runs on the new central.
        central.startScan(BleScanFilter{{SimulatedPen::kServiceId}, {}, {}});
        QTRY_VERIFY(second->isConnected());
        QCOMPARE(events, (QStringList{"found " + second->deviceId(), "up " + second->deviceId()}));
        // Still 1: the second startScan() went to the new pen alone.
        QCOMPARE(first->scanStarts(), 1);
    }

    void tryWithoutAPenConnectsTheSimulatedPen() {
        MainHostWindow window;
        // The window has to be visible, because showsLabel counts only visible labels.
        window.show();
        QAction* tryIt = menuAction(window, QStringLiteral("Try without a pen"));
        QVERIFY(tryIt);
        // The registry hands out plug-ins by name and as their common type; the cast gets at the
        // switch, whose current() tells which central is in use.
        auto central = std::dynamic_pointer_cast<BleCentralSwitch>(
            window.viewController()->engine().registry().plugin(QStringLiteral("QtBleCentralPlugin")));
        QVERIFY(central);
        QVERIFY(!std::dynamic_pointer_cast<SamplePen>(central->current()));
        tryIt->trigger();
        // Read without waiting, so the menu action has to exchange the central before trigger()
        // returns.
        auto pen = std::dynamic_pointer_cast<SamplePen>(central->current());
        QVERIFY(pen);
        pen->setPace(std::chrono::milliseconds(20), std::chrono::milliseconds(40));
        // The home page comes after the 3-second launch screen and then scans.
        QTRY_VERIFY_WITH_TIMEOUT(pen->isSubscribed(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(pen->deliveredFrames().size() >= 2, 10000);
        // The status band says so; nothing else tells the program's pages a simulated pen from a real one.
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(window, QStringLiteral("Connected · Simulated pen")), 5000);
    }

    void keyboardShortcutsListsAppsKeysAndTheMenus() {
        MainHostWindow window;
        window.show();
        QAction* shortcuts = menuAction(window, QStringLiteral("Keyboard shortcuts"));
        QVERIFY(shortcuts);
        // App's root is there once its first build ran.
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("MyApp")));
        shortcuts->trigger();
        QDialog* dialog = nullptr;
        // The assignment sits inside the macro so that each try searches again and `dialog` ends
        // up pointing to the window found.
        QTRY_VERIFY((dialog = window.findChild<QDialog*>(QStringLiteral("KeyboardShortcutsDialog"))));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Keyboard shortcuts"));
        auto* table = dialog->findChild<QTableWidget*>();
        QVERIFY(table);
        QHash<QString, QString> rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Maps the description in column 0 to the key in column 1. item() returns null for a
            // cell never filled, so each row needs both items. If two rows had the same
            // description, the later one would replace the earlier.
            rows.insert(table->item(row, 0)->text(), table->item(row, 1)->text());
        }
        // The keys are compared in the platform's own notation, for example Ctrl+Q on Windows and
        // Linux but the command symbol with Q on macOS.
        const auto key = [](const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText); };
        // value() gives an empty string for a missing description, so a row that is absent fails
        // the comparison just like a wrong key.
        QCOMPARE(rows.value(QStringLiteral("Read aloud or pause")), key(QKeySequence(Qt::Key_F5)));
        QCOMPARE(rows.value(QStringLiteral("Stop reading")), key(QKeySequence(Qt::SHIFT | Qt::Key_F5)));
        QCOMPARE(rows.value(QStringLiteral("Previous sentence")), key(QKeySequence(Qt::ALT | Qt::Key_Left)));
        QCOMPARE(rows.value(QStringLiteral("Next sentence")), key(QKeySequence(Qt::ALT | Qt::Key_Right)));
        QCOMPARE(rows.value(QStringLiteral("Next unknown word")), key(QKeySequence(Qt::Key_F7)));
        QCOMPARE(rows.value(QStringLiteral("Larger text")), key(QKeySequence(QKeySequence::ZoomIn)));
        QCOMPARE(rows.value(QStringLiteral("Smaller text")), key(QKeySequence(QKeySequence::ZoomOut)));
        QCOMPARE(rows.value(QStringLiteral("Normal text size")), key(QKeySequence(Qt::CTRL | Qt::Key_0)));
        QCOMPARE(rows.value(QStringLiteral("Close the page and go back")), key(QKeySequence(Qt::Key_Escape)));
        // The host's own menu key, handed along.
        QCOMPARE(rows.value(QStringLiteral("Quit")), key(QKeySequence(Qt::CTRL | Qt::Key_Q)));
        // Asked again, the one window comes to the front.
        shortcuts->trigger();
        // A fixed wait, because the test shows that no second dialog appears and there is no
        // condition to wait for.
        QTest::qWait(50);
        QCOMPARE(window.findChildren<QDialog*>(QStringLiteral("KeyboardShortcutsDialog")).size(), 1);
    }

    void theSimulatedPenAtStartLeavesTheAdapterAlone() {
        // quillhub --simulated-pen: a real adapter may be there, but the link never reaches it.
        useSimulatedPenAtStart(true);
        MainHostWindow window;
        // Switched off as soon as the window exists. The window still has the sample pen
        // afterwards, so the choice is made while it is built and is not looked up later.
        useSimulatedPenAtStart(false);
        auto central = std::dynamic_pointer_cast<BleCentralSwitch>(
            window.viewController()->engine().registry().plugin(QStringLiteral("QtBleCentralPlugin")));
        QVERIFY(central);
        QVERIFY(std::dynamic_pointer_cast<SamplePen>(central->current()));
        // Built while the first window is still alive: each has its own engine and registry, and
        // the choice made for one does not leak into the other.
        MainHostWindow usual;
        auto real = std::dynamic_pointer_cast<BleCentralSwitch>(
            usual.viewController()->engine().registry().plugin(QStringLiteral("QtBleCentralPlugin")));
        QVERIFY(real && !std::dynamic_pointer_cast<SamplePen>(real->current()));
    }

    void pluginsAreRegisteredInOrder() {
        MainHostWindow window;
        // The registry lists its keys in the order of registration, so this compares the order as
        // well as the names.
        QCOMPARE(window.viewController()->engine().registry().keys(), generatedPluginNames());
        QCOMPARE(generatedPluginNames(),
                 (QStringList{kDefaultSpeech, "QtPackageInfoPlugin", "QtDirectoriesPlugin",
                              "QtBleCentralPlugin", "QtUrlOpenerPlugin", "SystemTextTyping"}));
    }

    void speechBackendFollowsTheEnvironment_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("registered");
        // A null QByteArray means that the variable is removed, which differs from setting it to
        // an empty value.
        QTest::newRow("unset") << QByteArray() << kDefaultSpeech;
        QTest::newRow("qt") << QByteArray("qt") << QStringLiteral("QtTextToSpeechPlugin");
        // Only "qt" changes the choice; any other value falls back to the system's default.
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
        // The speech plug-in is first in the list. The rows run in one process, so the variable
        // has to be read at each call and not remembered from the first. value(0) gives an empty
        // string for an empty list instead of failing an assertion.
        const QString first = generatedPluginNames().value(0);
        // Cleared before the comparison, because a failing QCOMPARE leaves the function at once
        // and the setting would carry over to the tests that follow.
        qunsetenv("QUILLHUB_TTS");
        QCOMPARE(first, registered);
    }

    void utilsChannelAnswersUnknownMethodsAsNotImplemented() {
        MainHostWindow window;
        AppDelegate delegate;
        QVERIFY(!delegate.applicationDidFinishLaunching()); // no window yet
        delegate.setMainWindow(&window);
        QVERIFY(delegate.applicationDidFinishLaunching());

        // Uses the delegate's channel name on the window's own messenger, so the call takes the
        // same way as one made by the App.
        runtime::MethodChannel channel(QString::fromLatin1(AppDelegate::kUtilsChannel),
                                       &window.viewController()->messenger());
        // Empty until the callback has run, which tells "no reply yet" from a reply of any kind.
        std::optional<runtime::MethodReply> reply;
        channel.invokeMethod(QStringLiteral("shareText"), QVariantMap{},
                             [&](runtime::MethodReply r) { reply = r; });
        QTRY_VERIFY(reply.has_value());
        // An unknown method must still be answered; without a reply the caller would wait forever.
        QVERIFY(reply->isNotImplemented());
    }

    void missingAppIsReportedInTheWindow() {
        // The window is built even when the App cannot be loaded: the error is kept as text for
        // the window, and no root view comes into being.
        MainHostWindow window(QStringLiteral("/nonexistent/App"));
        QVERIFY(!window.viewController()->loadError().isEmpty());
        QVERIFY(!window.viewController()->engine().rootView());
    }

    // Last: it runs the application's event loop to its end.
    void closingTheWindowQuits() {
        AppDelegate delegate;
        // Takes the setting from the delegate's answer, so closing the last window ends exec()
        // only if the delegate says yes.
        QApplication::setQuitOnLastWindowClosed(delegate.applicationShouldTerminateAfterLastWindowClosed());
        MainHostWindow window;
        delegate.setMainWindow(&window);
        window.show();
        // Runs once exec() has started the loop; the bool it returns is ignored here.
        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
        QTimer::singleShot(300, &window, &QWidget::close);
        bool quitByTimeout = false;
        // Keeps the run from hanging if closing does not quit. quit() also makes exec() return 0,
        // so the return value alone could not tell the two endings apart; the flag does.
        QTimer::singleShot(10000, qApp, [&] {
            quitByTimeout = true;
            QApplication::quit();
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!quitByTimeout);
    }
};

// Creates the QApplication that all tests share and runs the slots. The class with Q_OBJECT is
// defined in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(TestHost)
#include "tst_host.moc"
