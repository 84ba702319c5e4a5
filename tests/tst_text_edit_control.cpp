// The text area's editing control on its own, with a made-up line geometry and no widget:
// caret moves by visual line, undo across the pen's appends, the clipboard and input methods.
#include "ui/provider/text_controller.h"
#include "ui/widgets/text_area/text_edit_control.h"
#include "ui/widgets/text_area/text_line_geometry.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

// Lines of at most `width` code units, breaking anywhere; every character 10 px wide.
class FakeGeometry : public TextLineGeometry {
public:
    // Not owned. Each test sets it before building the control, because the line queries read
    // through it without a check.
    TextController* text;
    qsizetype width = 10;
    // Wrapped afresh from the controller's text on each call, so an edit leaves nothing stale.
    // "abcdefgh\nab" gives {0, 8, true} and {9, 2, true}.
    QList<Line> lines() const {
        QList<Line> out;
        const QString t = text->text();
        qsizetype p = 0;
        for (;;) {
            qsizetype end = t.indexOf(u'\n', p);
            if (end < 0)
                end = t.size();
            qsizetype s = p;
            // The body runs at least once, so an empty paragraph still yields a zero-length line,
            // while one of exactly `width` units yields a single line.
            do {
                const qsizetype len = qMin(width, end - s);
                out.append({s, len, s + len == end});
                s += len;
            } while (s < end);
            // A text ending in a line break goes round once more and gets an empty last line; an
            // empty text gives {0, 0, true}.
            if (end == t.size())
                break;
            p = end + 1;
        }
        return out;
    }
    qsizetype visualLineCount() const override { return lines().size(); }
    qsizetype visualLineAt(qsizetype position) const override {
        const auto ls = lines();
        for (qsizetype i = 0; i < ls.size(); ++i) {
            if (position < ls[i].start + ls[i].length ||
                (ls[i].lastInParagraph && position <= ls[i].start + ls[i].length))
                return i;
        }
        return ls.size() - 1;
    }
    Line visualLine(qsizetype n) const override { return lines().at(n); }
    // Position 0 is handled apart because lastIndexOf() takes -1 to mean the last character. The
    // end returned excludes the line break.
    std::pair<qsizetype, qsizetype> paragraphBounds(qsizetype position) const override {
        const QString t = text->text();
        const qsizetype s = position == 0 ? 0 : t.lastIndexOf(u'\n', position - 1) + 1;
        qsizetype e = t.indexOf(u'\n', position);
        return {s, e < 0 ? t.size() : e};
    }
    Qt::LayoutDirection directionAt(qsizetype) const override { return Qt::LeftToRight; }
    qreal caretX(qsizetype position) const override {
        return 10.0 * (position - visualLine(visualLineAt(position)).start);
    }
    qsizetype positionAtX(qsizetype n, qreal x) override {
        const Line l = visualLine(n);
        qsizetype rel = qMin<qsizetype>(qRound(x / 10), l.length);
        if (rel >= l.length && !l.lastInParagraph && l.length > 0)
            rel = l.length - 1;
        return l.start + rel;
    }
    qsizetype linesPerPage() const override { return 3; }
};

class TestTextEditControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One key press per row. `scrolled` is the argument expected from pageScrolled, with 0 for no
    // signal.
    void keys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("scrolled");
        // 25 chars: lines [0,10) [10,20) [20,25)
        const QString t = QStringLiteral("abcdefghijklmnopqrstuvwxy");
        QTest::newRow("down keeps the column") << t << 3 << int(Qt::Key_Down) << 0 << 13 << 0;
        QTest::newRow("down into a short line ends it") << t << 18 << int(Qt::Key_Down) << 0 << 25 << 0;
        QTest::newRow("up from the first line goes to 0") << t << 4 << int(Qt::Key_Up) << 0 << 0 << 0;
        QTest::newRow("end stops before a soft break") << t << 3 << int(Qt::Key_End) << 0 << 10 << 0;
        QTest::newRow("home of a wrapped line") << t << 14 << int(Qt::Key_Home) << 0 << 10 << 0;
        QTest::newRow("page down moves and scrolls")
            << QString(t + t) << 2 << int(Qt::Key_PageDown) << 0 << 32 << 3;
        // The caret can only go to 0, yet a full page of scrolling is still reported.
        QTest::newRow("page up from the top") << t << 5 << int(Qt::Key_PageUp) << 0 << 0 << -3;
    }
    void keys() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        QFETCH(int, scrolled);
        TextController controller;
        controller.setText(text);
        FakeGeometry geometry;
        geometry.text = &controller;
        TextEditControl control(&controller, &geometry);
        control.setCursorPosition(caret);
        // The spies start after the caret is placed, so they count the key press alone.
        QSignalSpy page(&control, &TextEditControl::pageScrolled);
        QSignalSpy navigated(&control, &TextEditControl::navigated);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QVERIFY(control.processKeyEvent(&press));
        QCOMPARE(control.cursorPosition(), qsizetype(expected));
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(page.isEmpty() ? 0 : int(page.first().first().value<qsizetype>()), scrolled);
    }
    // The first Down clamps column 6 to the end of "ab", 9 + 2 = 11. The second must use the
    // remembered column, 12 + 6 = 18; taking it from the caret would give 14.
    void columnSurvivesAShortLine() {
        TextController controller;
        controller.setText(QStringLiteral("abcdefgh\nab\nabcdefgh"));
        FakeGeometry geometry;
        geometry.text = &controller;
        TextEditControl control(&controller, &geometry);
        control.setCursorPosition(6);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        control.processKeyEvent(&down);
        QCOMPARE(control.cursorPosition(), qsizetype(11));
        control.processKeyEvent(&down);
        QCOMPARE(control.cursorPosition(), qsizetype(18));
    }
    void undoAndClipboardAndPreedit() {
        TextController controller;
        FakeGeometry geometry;
        geometry.text = &controller;
        TextEditControl control(&controller, &geometry);
        QString clip;
        // Cut and paste go through a local string, which keeps the system clipboard out of the
        // test.
        control.setClipboard([&] { return clip; }, [&](const QString& t) { clip = t; });
        QSignalSpy edited(&control, &TextEditControl::userEdited);
        QSignalSpy changed(&control, &TextEditControl::controllerChanged);
        for (QChar c : QStringLiteral("abc")) {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            control.processKeyEvent(&k);
        }
        // The caret stands at the end of "abc" and moves with the append: 3 + 4 = 7.
        controller.append(QStringLiteral(" pen"));
        QCOMPARE(control.cursorPosition(), qsizetype(7));
        QCOMPARE(changed.last().at(1).toBool(), false);
        // The three typed letters go in one step, and the pen's later text survives although it
        // was appended after them.
        control.undo();
        QCOMPARE(controller.text(), QStringLiteral(" pen"));
        QCOMPARE(changed.last().at(2).toString(), QStringLiteral("abc"));
        control.redo();
        control.select(0, 3);
        control.cut();
        QCOMPARE(clip, QStringLiteral("abc"));
        // Paste turns CRLF into a single line break.
        clip = QStringLiteral("x\r\ny");
        control.paste();
        QCOMPARE(controller.text(), QStringLiteral("x\ny pen"));
        // Three keys, undo, redo, cut and paste make seven; the pen's append is not a user edit.
        QCOMPARE(edited.size(), 7);
        // A cursor attribute of length 0 hides the cursor. Composed text stays in the preedit and
        // does not reach the controller.
        QInputMethodEvent compose(QStringLiteral("かな"), {{QInputMethodEvent::Cursor, 1, 0, QVariant()}});
        QVERIFY(control.processInputMethodEvent(&compose));
        QCOMPARE(control.preeditText(), QStringLiteral("かな"));
        QCOMPARE(control.preeditCursor(), 1);
        QVERIFY(!control.isPreeditCursorVisible());
        QCOMPARE(controller.text(), QStringLiteral("x\ny pen"));
        control.setReadOnly(true);
        QKeyEvent z(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("z"));
        QVERIFY(!control.processKeyEvent(&z));
    }
};

QTEST_MAIN(TestTextEditControl)
#include "tst_text_edit_control.moc"
