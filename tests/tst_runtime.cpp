// Method channels and the plug-in registry: what App and the host rely on when they talk.

#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "runtime/plugin_registry.h"

#include <QCoroTask>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>

namespace {

// Exercises the plug-in registry and the method channels of runtime::Engine. Plug-ins are
// published through registrarFor() and looked up again by type, so the small classes here supply a
// base, a derived and an unrelated type. In the channel tests a handler is installed under a name
// and called through a channel of the same name on the same messenger. ReplyProbe gathers the
// answers, so a missing or second reply shows as a wrong count. The last test destroys the engine
// before the channel to see what pending and later calls receive.
class Greeter : public runtime::Plugin {
public:
    virtual QString greet() const { return QStringLiteral("hello"); }
};
class LoudGreeter : public Greeter {
public:
    QString greet() const override { return QStringLiteral("HELLO"); }
};
class Other : public runtime::Plugin {};

// Collects the one reply of a call made with invokeMethod.
struct ReplyProbe {
    // A list and not a single value, so that a second reply raises the size instead of overwriting
    // the first.
    QList<runtime::MethodReply> replies;
    runtime::Messenger::ReplyCallback callback() {
        // The lambda points at this probe, so the probe must stay alive and in place until the
        // reply has arrived.
        return [this](runtime::MethodReply reply) { replies.append(reply); };
    }
};

} // namespace

class TestRuntime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registryKeepsOrderAndFindsByInterface() {
        runtime::Engine engine;
        auto& registry = engine.registry();
        // Published first although it is no Greeter: find<Greeter>() has to pass over "other" and
        // stop at "loud".
        registry.registrarFor(QStringLiteral("other")).publish(std::make_shared<Other>());
        registry.registrarFor(QStringLiteral("loud")).publish(std::make_shared<LoudGreeter>());
        registry.registrarFor(QStringLiteral("plain")).publish(std::make_shared<Greeter>());

        QCOMPARE(registry.keys(), (QStringList{"other", "loud", "plain"}));
        QVERIFY(registry.has(QStringLiteral("plain")));
        QVERIFY(!registry.has(QStringLiteral("missing")));
        // The first implementation in registration order wins.
        QCOMPARE(registry.find<Greeter>()->greet(), QStringLiteral("HELLO"));
        QVERIFY(registry.find<LoudGreeter>());
        // Plug-ins belong to one engine; a second engine starts without those published above.
        QVERIFY(!runtime::Engine().registry().find<Greeter>());
    }

    void callReachesHandlerWithCopiedValues() {
        runtime::Engine engine;
        runtime::MethodChannel host(QStringLiteral("app.channel.test"), &engine.messenger());
        runtime::MethodCall received;
        // Answers with n + 1, so the 42 checked below shows that the 41 reached this handler and
        // its answer came back.
        host.setMethodCallHandler([&](const runtime::MethodCall& call, runtime::MethodResult result) {
            received = call;
            result.success(call.arguments.toMap().value(QStringLiteral("n")).toLongLong() + 1);
        });

        const QVariantMap arguments{{QStringLiteral("path"), QStringLiteral("/tmp/x")},
                                    {QStringLiteral("n"), 41},
                                    {QStringLiteral("list"), QVariantList{true, 1.5, QByteArray("ab")}}};
        ReplyProbe probe;
        // The caller is a temporary, separate from host. The two meet by name on the shared
        // messenger, and the reply still arrives after the temporary is gone.
        runtime::MethodChannel(QStringLiteral("app.channel.test"), &engine.messenger())
            .invokeMethod(QStringLiteral("bump"), arguments, probe.callback());
        // Never inside the call: the reply comes through the event loop.
        QVERIFY(probe.replies.isEmpty());
        QTRY_COMPARE(probe.replies.size(), 1);
        QVERIFY(probe.replies.first().isSuccess());
        QCOMPARE(probe.replies.first().value.toLongLong(), 42);
        QCOMPARE(received.method, QStringLiteral("bump"));
        QCOMPARE(received.arguments.toMap().value(QStringLiteral("path")).toString(),
                 QStringLiteral("/tmp/x"));
        QCOMPARE(received.arguments.toMap().value(QStringLiteral("list")).toList().size(), 3);
    }

    void everyCallIsAnsweredOnce_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<QString>("expectedCode");
        using Kind = runtime::MethodReply::Kind;
        QTest::newRow("no handler on the channel")
            << "app.channel.none" << QVariant() << int(Kind::NotImplemented) << QString();
        QTest::newRow("handler answers twice, first answer kept")
            << "twice" << QVariant() << int(Kind::Success) << QString();
        QTest::newRow("handler drops the call") << "silent" << QVariant() << int(Kind::Error) << "no-reply";
        // The handler on "twice" would answer with success, so an error here shows that the call
        // was refused before that answer.
        QTest::newRow("arguments that cannot cross")
            << "twice" << QVariant(QPoint(1, 2)) << int(Kind::Error) << "invalid-arguments";
    }
    void everyCallIsAnsweredOnce() {
        QFETCH(QString, channel);
        QFETCH(QVariant, arguments);
        QFETCH(int, expectedKind);
        QFETCH(QString, expectedCode);

        runtime::Engine engine;
        // Both handlers are set through temporary channels, so the test relies on them staying
        // installed after the channel object is destroyed.
        runtime::MethodChannel(QStringLiteral("twice"), &engine.messenger())
            .setMethodCallHandler([](const runtime::MethodCall&, runtime::MethodResult result) {
                result.success(1);
                result.error(QStringLiteral("late"));
            });
        runtime::MethodChannel(QStringLiteral("silent"), &engine.messenger())
            .setMethodCallHandler([](const runtime::MethodCall&, runtime::MethodResult) {});

        ReplyProbe probe;
        runtime::MethodChannel(channel, &engine.messenger())
            .invokeMethod(QStringLiteral("m"), arguments, probe.callback());
        QTRY_COMPARE(probe.replies.size(), 1);
        // One reply has been counted already; another 20 ms of event loop give a wrongly queued
        // second one time to show up.
        QTest::qWait(20);
        QCOMPARE(probe.replies.size(), 1);
        QCOMPARE(int(probe.replies.first().kind), expectedKind);
        QCOMPARE(probe.replies.first().errorCode, expectedCode);
    }

    void awaitedCallCompletesAndEngineShutdownAnswersPending() {
        // Held by pointer so that the engine can be destroyed while channel still exists.
        auto engine = std::make_unique<runtime::Engine>();
        runtime::MethodChannel channel(QStringLiteral("c"), &engine->messenger());
        channel.setMethodCallHandler([](const runtime::MethodCall& call, runtime::MethodResult result) {
            if (call.method == QLatin1String("echo")) {
                result.success(call.arguments);
            }
            // "hold" keeps the result: it is answered when the handler's copy is dropped below.
        });

        std::optional<runtime::MethodReply> echoed;
        // The lambda is kept in a variable because the coroutine reaches channel and echoed
        // through it after resuming; a temporary lambda would be gone by then.
        auto echo = [&]() -> QCoro::Task<> { echoed = co_await channel.invoke(QStringLiteral("echo"), 7); };
        echo();
        QTRY_VERIFY(echoed.has_value());
        QCOMPARE(echoed->value.toLongLong(), 7);

        // A call still in flight when the engine goes is answered, not forgotten.
        ReplyProbe probe;
        channel.invokeMethod(QStringLiteral("echo"), 1, probe.callback());
        // The event loop has not run since the call, so its reply is still due. The count is
        // compared without waiting, so reset() itself has to deliver it.
        engine.reset();
        QCOMPARE(probe.replies.size(), 1);
        QCOMPARE(probe.replies.first().errorCode, QStringLiteral("shutdown"));

        // And a channel whose engine is gone answers at once.
        channel.invokeMethod(QStringLiteral("echo"), 1, probe.callback());
        // The count goes from 1 to 2 without the event loop: unlike with a live engine, the
        // callback runs inside invokeMethod.
        QCOMPARE(probe.replies.size(), 2);
        QCOMPARE(probe.replies.last().errorCode, QStringLiteral("no-engine"));
    }
};

QTEST_MAIN(TestRuntime)
#include "tst_runtime.moc"
