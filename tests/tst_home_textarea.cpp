// The home page's text area against the shared text controller: editing
// through real key events, the selection shared with the controller, the pen's
// appends, following the end, line wrapping (also after edits, against a
// fresh layout), clipboard, context menu, input methods and accessibility.

#include "ui/provider/text_controller.h"
#include "ui/settings/reading_display.h"
#include "ui/theme/fallback_fonts.h"
#include "ui/theme/reading_look.h"
#include "ui/widgets/text_area/line_layout_cache.h"
#include "ui/widgets/text_area/scanned_text_area.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTranslator>

// Drives the text area and the controller it is built on with synthetic keys, mouse, clipboard,
// input method and accessibility calls, then compares text, selection, line ranges and pixels with
// what is expected. For a test row, init() makes a new controller, the test usually fills it,
// makeArea() shows a focused area on it, and cleanup() destroys the area before the controller.
// Key sequences are small scripts that play() turns into events. Layout is judged in two ways:
// checkLines() proves that the lines cover the text and fit the view, and several tests build a
// second area from the same text and demand equal lines or pictures.
Q_DECLARE_METATYPE(TextChange)

namespace {

// One entry of the script vocabulary: play() matches the name against the word between angle
// brackets and clicks the key with these modifiers.
struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Names may hold ASCII letters and nothing else, because the token pattern in play() accepts no
// digits or signs; an entry named "F5" would be typed as plain text instead of pressed.
const Key kKeys[] = {
    {"Left", Qt::Key_Left, Qt::NoModifier},
    {"Right", Qt::Key_Right, Qt::NoModifier},
    {"Up", Qt::Key_Up, Qt::NoModifier},
    {"Down", Qt::Key_Down, Qt::NoModifier},
    {"Home", Qt::Key_Home, Qt::NoModifier},
    {"End", Qt::Key_End, Qt::NoModifier},
    {"CtrlHome", Qt::Key_Home, Qt::ControlModifier},
    {"CtrlEnd", Qt::Key_End, Qt::ControlModifier},
    {"CtrlLeft", Qt::Key_Left, Qt::ControlModifier},
    {"CtrlRight", Qt::Key_Right, Qt::ControlModifier},
    {"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier},
    {"ShiftRight", Qt::Key_Right, Qt::ShiftModifier},
    {"ShiftHome", Qt::Key_Home, Qt::ShiftModifier},
    {"CtrlShiftLeft", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
    {"PgUp", Qt::Key_PageUp, Qt::NoModifier},
    {"PgDn", Qt::Key_PageDown, Qt::NoModifier},
    {"BS", Qt::Key_Backspace, Qt::NoModifier},
    {"CtrlBS", Qt::Key_Backspace, Qt::ControlModifier},
    {"Del", Qt::Key_Delete, Qt::NoModifier},
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
    {"CtrlA", Qt::Key_A, Qt::ControlModifier},
    {"CtrlZ", Qt::Key_Z, Qt::ControlModifier},
    {"CtrlY", Qt::Key_Y, Qt::ControlModifier},
    {"CtrlShiftZ", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
};

// Types one code point as a keyboard would deliver it (a surrogate pair in one event).
void typeCodePoint(QWidget* widget, char32_t codePoint) {
    // A code point above U+FFFF becomes two UTF-16 units here, so U+1F600 gives a string of size 2
    // that travels in a single event.
    const QString text = QString::fromUcs4(&codePoint, 1);
    // The key is unknown on purpose: the widget has to take the character from the event's text,
    // as there is no key code for most of Unicode.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Plays a script: text is typed, <Name> presses a key from kKeys.
void play(QWidget* widget, const QString& script) {
    // An angle bracket that does not enclose letters matches nothing and is typed as it stands.
    static const QRegularExpression token(QStringLiteral("<([A-Za-z]+)>"));
    // End of the last token handled; what lies between it and the next token is literal text.
    qsizetype at = 0;
    auto typeText = [widget](QStringView text) {
        // Converting to code points first joins surrogate pairs, so that an emoji is not split
        // over two key events.
        const QList<uint> points = text.toUcs4();
        for (uint point : points) {
            // ASCII goes through keyClick(), which derives a real key code from the character; a
            // space and everything beyond ASCII is delivered as event text.
            if (point < 0x80 && point != u' ') {
                QTest::keyClick(widget, char(point));
            } else {
                typeCodePoint(widget, char32_t(point));
            }
        }
    };
    // Literal text and tokens are played in script order. For "abc<Left><Left>X" the first match
    // spans 3 to 9, so "abc" is typed and Left pressed; the second spans 9 to 15 with nothing
    // before it; "X" is left for the call after the loop.
    for (auto it = token.globalMatch(script); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Matches come in order and do not overlap, so the length is zero or more and the slice
        // stays inside the script.
        typeText(QStringView(script).sliced(at, match.capturedStart() - at));
        at = match.capturedEnd();
        const QString name = match.captured(1);
        bool found = false;
        for (const Key& key : kKeys) {
            if (name == QLatin1String(key.name)) {
                QTest::keyClick(widget, key.key, key.modifiers);
                found = true;
            }
        }
        // A misspelt token fails the test by name. The macro returns from play() alone, so the
        // rest of the script is dropped while the calling test runs on, already marked as failed.
        QVERIFY2(found, qPrintable(name));
    }
    // Text after the last token, or the whole script when it has none.
    typeText(QStringView(script).sliced(at));
}

// Repeats whole units until the size is reached, so the result can be longer than asked: "and more
// " with 400 gives 45 units, 405 characters. The unit must not be empty, or the loop would not
// end.
QString repeated(const QString& unit, qsizetype size) {
    QString text;
    while (text.size() < size) {
        text += unit;
    }
    return text;
}

// The visual lines as (start, length).
QList<std::pair<qsizetype, qsizetype>> linesOf(const ScannedTextArea& area) {
    // Plain value pairs, so the layouts of two areas can be compared with ==, whichever objects
    // they came from.
    QList<std::pair<qsizetype, qsizetype>> lines;
    for (qsizetype i = 0; i < area.lineCount(); ++i) {
        lines.append(area.lineRange(i));
    }
    return lines;
}

} // namespace

// Lets the struct travel in a QVariant, which is how a data column hands it to QFETCH. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ReadingDisplay)

class TestHomeTextArea : public QObject {
    Q_OBJECT
private:
    // Declared before the area because the area is built with a bare pointer to it: members are
    // destroyed in reverse order, so the controller goes last.
    std::unique_ptr<TextController> m_text;
    // Null until makeArea() runs; a test that needs no widget leaves it so, and resetting it in
    // cleanup() is then harmless.
    std::unique_ptr<ScannedTextArea> m_area;

    // Text set on the controller before this call is there from the area's first layout. The
    // checks inside return from this helper alone, so a failed one does not stop the calling test
    // at once.
    void makeArea(QSize size = QSize(420, 300)) {
        m_area = std::make_unique<ScannedTextArea>(m_text.get());
        m_area->resize(size);
        m_area->show();
        // Focus, scroll ranges and pictures depend on a window that is really on screen, so
        // nothing goes on before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
        m_area->activateWindow();
        m_area->setFocus();
        // Activation arrives through the event loop, hence a check that polls instead of one that
        // looks once.
        QTRY_VERIFY(m_area->hasFocus());
    }

    // Line ranges are a partition of the text: every paragraph is its lines in order, nothing
    // lost or repeated, and no line is wider than the view.
    void checkLines(const ScannedTextArea& area, const QString& text) {
        // Rebuilds the text from the lines while tracking where the next one must start. For
        // "ab\ncd" the ranges are (0, 2) and (3, 2): after the first, the expected start is 2, the
        // break there moves it to 3, and the second line ends at 5, the text's size.
        QString joined;
        qsizetype expectedStart = 0;
        for (qsizetype i = 0; i < area.lineCount(); ++i) {
            const auto [start, length] = area.lineRange(i);
            // Equality rules out both a gap and an overlap between neighbouring lines.
            QCOMPARE(start, expectedStart);
            const QString line = text.mid(start, length);
            // A break belongs to no line; it is stepped over below, between two ranges.
            QVERIFY2(!line.contains(u'\n'), qPrintable(QStringLiteral("line %1").arg(i)));
            joined += line;
            expectedStart = start + length;
            // After a soft wrap the next character is not a break and the next line starts right
            // there. The size test comes first because at() may not be called at the end of the
            // text.
            if (expectedStart < text.size() && text.at(expectedStart) == u'\n') {
                joined += u'\n';
                ++expectedStart;
            }
            // Wider than the view only when one character alone does not fit.
            if (QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, line).toNextBoundary() < line.size()) {
                // Reached when the first grapheme cluster ends before the line does. A line made
                // of a single cluster cannot be broken further, so its width is not checked.
                const qreal drawn = area.lineNaturalWidth(i);
                // The small allowance absorbs rounding in floating-point widths.
                QVERIFY2(drawn <= area.wrapWidth() + 0.01,
                         qPrintable(QStringLiteral("line %1 is %2 wide, view %3")
                                        .arg(i)
                                        .arg(drawn)
                                        .arg(area.wrapWidth())));
                // Measured again on its own, as a reader of the line would see it (the
                // spaces a line breaks after take no room, as in any wrapped text).
                QString visible = line;
                while (!visible.isEmpty() && visible.back().isSpace()) {
                    visible.chop(1);
                }
                QTextLayout alone(visible, area.font());
                alone.beginLayout();
                QTextLine single = alone.createLine();
                // Breaking by a column count instead of a width keeps the string on one line
                // whatever it measures; one column more than it has characters leaves no reason to
                // wrap.
                single.setNumColumns(int(visible.size()) + 1);
                alone.endLayout();
                // More slack than above, since text shaped alone can measure slightly differently
                // from the same text shaped within its paragraph.
                QVERIFY2(
                    single.naturalTextWidth() <= area.wrapWidth() + 2,
                    qPrintable(
                        QStringLiteral("line %1 alone is %2 wide").arg(i).arg(single.naturalTextWidth())));
            }
        }
        // Without this check, lines that stop short of the end of the text would go unnoticed by
        // the start comparison in the loop.
        QCOMPARE(expectedStart, text.size());
        QCOMPARE(joined, text);
    }

private Q_SLOTS:
    void initTestCase() {
        // Makes the type known by name at run time, which is how Qt finds it for queued
        // connections and recorded signal arguments.
        qRegisterMetaType<TextChange>();
        QApplication::setCursorFlashTime(0); // a steady caret: pictures compare
    }

    // Runs before each row of a data-driven test too, so no row inherits text, selection or undo
    // steps from the one before. The clipboard is shared by the whole process and does carry over.
    void init() { m_text = std::make_unique<TextController>(); }

    void cleanup() {
        // The area goes first: it was given a bare pointer to the controller and must not outlive
        // it.
        m_area.reset();
        m_text.reset();
    }

    // Rows start from an empty text. The caret column counts UTF-16 units, not characters as a
    // reader sees them, so an emoji adds 2.
    void editingWithKeys_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");

        QTest::newRow("typing") << "hello"
                                << "hello" << 5;
        QTest::newRow("backspace") << "hello<BS><BS>"
                                   << "hel" << 3;
        // The caret goes from 3 to 1, X is inserted there and the caret ends behind it, at 2.
        QTest::newRow("insert after moving left") << "abc<Left><Left>X"
                                                  << "aXbc" << 2;
        QTest::newRow("delete at start") << "abc<Home><Del>"
                                         << "bc" << 0;
        // The line break is one unit of the text: 2 + 1 + 2 puts the caret at 5.
        QTest::newRow("enter inserts a line break") << "ab<Enter>cd"
                                                    << "ab\ncd" << 5;
        // X goes in at 0, which makes the text 6 long; Y goes in at 6 and leaves the caret at 7.
        QTest::newRow("document start and end") << "ab<Enter>cd<CtrlHome>X<CtrlEnd>Y"
                                                << "Xab\ncdY" << 7;
        QTest::newRow("line start and end") << "hello<Home>X<End>Y"
                                            << "XhelloY" << 7;
        // From the end at 13 the first jump lands on 8, before "three", and the second on 4,
        // before "two".
        QTest::newRow("word left") << "one two three<CtrlLeft><CtrlLeft>X"
                                   << "one Xtwo three" << 5;
        // The jump goes to the start of the next word, 4, and not to the end of the current one at
        // 3.
        QTest::newRow("word right") << "one two<CtrlHome><CtrlRight>X"
                                    << "one Xtwo" << 5;
        // The space before the deleted word stays, hence 4 and not 3.
        QTest::newRow("delete word back") << "one two<CtrlBS>"
                                          << "one " << 4;
        QTest::newRow("shift selection is replaced") << "hello<ShiftLeft><ShiftLeft>X"
                                                     << "helX" << 4;
        QTest::newRow("word selection is replaced") << "one two<CtrlShiftLeft>X"
                                                    << "one X" << 5;
        // The selection runs from 5 back to 3. A plain Left only drops it and leaves the caret at
        // its start, 3; moving one further would give "heXllo".
        QTest::newRow("left collapses a selection") << "hello<ShiftLeft><ShiftLeft><Left>X"
                                                    << "helXlo" << 4;
        QTest::newRow("select all and type") << "hello<CtrlA>Z"
                                             << "Z" << 1;
        // From column 2 of the second line the caret lands at column 2 of the first, which is its
        // end, so X comes before the break.
        QTest::newRow("up keeps the column") << "ab<Enter>cd<Up>X"
                                             << "abX\ncd" << 3;
        QTest::newRow("down from the first line") << "ab<Enter>cd<CtrlHome><Down>X"
                                                  << "ab\nXcd" << 4;
        // Letters typed without a pause by another action form one undo step, so a single undo
        // empties the text.
        QTest::newRow("undo typing") << "hello<CtrlZ>"
                                     << "" << 0;
        QTest::newRow("redo with ctrl y") << "hello<CtrlZ><CtrlY>"
                                          << "hello" << 5;
        QTest::newRow("redo with ctrl shift z") << "hello<CtrlZ><CtrlShiftZ>"
                                                << "hello" << 5;
        // Consecutive backspaces are one step as well, separate from the typing before them: undo
        // brings back three letters and does not remove the word.
        QTest::newRow("undo backspaces at once") << "hello<BS><BS><BS><CtrlZ>"
                                                 << "hello" << 5;
        // With the caret moved to 1, "c" gives "acb". Undo takes back the "c" alone, because the
        // caret move closed the step that held "ab".
        QTest::newRow("undo stops at a caret move") << "ab<Left>c<CtrlZ>"
                                                    << "ab" << 1;
        // Removing the selected text and inserting the letter count as one step. The old text
        // returns with a collapsed caret at 5, not with the selection.
        QTest::newRow("undo a replaced selection") << "hello<CtrlA>Z<CtrlZ>"
                                                   << "hello" << 5;
        // The emoji fills units 1 and 2, so two moves to the left go from 4 to 3 to 1. Backspace
        // then removes the "a" and leaves the caret at 0.
        QTest::newRow("emoji is one character")
            << QStringLiteral("a\U0001F600b<Left><Left><BS>") << QStringLiteral("\U0001F600b") << 0;
        // Both halves of the pair go at once; removing one unit would leave an invalid lone
        // surrogate.
        QTest::newRow("backspace takes a surrogate pair")
            << QStringLiteral("a\U0001F600<BS>") << QStringLiteral("a") << 1;
        // Backspace takes back the last code point, so a wrong accent can be retyped without its
        // letter. Delete, in the next row, takes letter and mark together.
        QTest::newRow("backspace takes the mark alone")
            << QStringLiteral("e\u0301<BS>") << QStringLiteral("e") << 1;
        QTest::newRow("delete takes the whole cluster")
            << QStringLiteral("e\u0301x<Home><Del>") << QStringLiteral("x") << 0;
        // In Hebrew text the Left arrow moves on through the logical order: from 0 to 1, where X
        // is inserted, and the caret ends at 2.
        QTest::newRow("right to left: left goes forward")
            << QStringLiteral("\u05E9\u05DC\u05D5\u05DD<Home><Left>X")
            << QStringLiteral("\u05E9X\u05DC\u05D5\u05DD") << 2;
        // Moves from 3 to 2 and inserts there. These characters reach the widget through
        // typeCodePoint().
        QTest::newRow("japanese") << QStringLiteral("日本語<Left>の") << QStringLiteral("日本の語") << 3;
    }

    void editingWithKeys() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        makeArea();
        // Created after the area is shown, so nothing from the setup is counted.
        QSignalSpy edited(m_area.get(), &ScannedTextArea::userEdited);
        play(m_area.get(), script);
        QCOMPARE(m_text->text(), expected);
        QCOMPARE(m_area->cursorPosition(), qsizetype(caret));
        // The widget's caret and the controller's selection must agree, and no selection may be
        // left over at the end of a script.
        QCOMPARE(m_text->selection(), TextSelection::collapsed(caret));
        QVERIFY(!edited.isEmpty());
        // The lines were updated key by key, so this also checks the layout after small edits in
        // short texts.
        checkLines(*m_area, m_text->text());
    }

    void readOnlyIgnoresEditsButSelectsAndCopies() {
        // Set on the controller, so the text is there although the area itself will refuse to
        // change it.
        m_text->setText(QStringLiteral("fixed text"));
        makeArea();
        m_area->setReadOnly(true);
        QSignalSpy edited(m_area.get(), &ScannedTextArea::userEdited);
        // Covers typing, deleting, breaking a line and undo in one go; none of them may touch the
        // text.
        play(m_area.get(), QStringLiteral("abc<BS><Enter><CtrlZ>"));
        QCOMPARE(m_text->text(), QStringLiteral("fixed text"));
        // Five steps with Shift select 0 to 5: moving the caret and selecting still work.
        play(m_area.get(),
             QStringLiteral("<CtrlHome><ShiftRight><ShiftRight><ShiftRight><ShiftRight><ShiftRight>"));
        QCOMPARE(m_area->selectedText(), QStringLiteral("fixed"));
        QTest::keyClick(m_area.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("fixed"));
        // With input methods off, an on-screen keyboard or composer has no reason to offer itself.
        QVERIFY(!m_area->inputMethodQuery(Qt::ImEnabled).toBool());
        QCOMPARE(edited.size(), 0);
    }

    void selectionIsTheControllers() {
        m_text->setText(QStringLiteral("hello wonderful world"));
        makeArea();
        // From the controller to the widget.
        m_text->setSelection(TextSelection{1, 4});
        QCOMPARE(m_area->selectedText(), QStringLiteral("ell"));
        QCOMPARE(m_area->cursorPosition(), qsizetype(4));
        // From the keyboard to the controller.
        QTest::keyClick(m_area.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(m_text->selection(), (TextSelection{1, 5}));
        // A click puts the caret where it lands; a double click selects the word.
        const QRect second = m_area->characterRect(8);
        QTest::mouseClick(m_area->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(m_text->selection(), TextSelection::collapsed(8));
        QTest::mouseDClick(m_area->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(m_area->selectedText(), QStringLiteral("wonderful"));
        const TextSelection word = m_text->selection();
        // "hello " takes 0 to 5, so the word starts at 6; its 9 letters end at 15, and the space
        // after it is not part of the selection.
        QCOMPARE(word.start(), qsizetype(6));
        QCOMPARE(word.end(), qsizetype(15));
        // A drag from the start of the text to the middle of "world".
        QTest::mousePress(m_area->viewport(), Qt::LeftButton, {},
                          m_area->characterRect(0).center() - QPoint(2, 0));
        QTest::mouseMove(m_area->viewport(), m_area->characterRect(18).center() - QPoint(2, 0));
        QTest::mouseRelease(m_area->viewport(), Qt::LeftButton, {},
                            m_area->characterRect(18).center() - QPoint(2, 0));
        // "world" starts at 16, so 18 lies between "wo" and "rld".
        QCOMPARE(m_text->selection(), (TextSelection{0, 18}));
        QCOMPARE(m_area->selectedText(), QStringLiteral("hello wonderful wo"));
    }

    void appendLandsAtTheEndAndClearsTheSelection_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::newRow("selection at the start") << 0 << 5;
        // An extent below the base is a selection made backwards, with the caret at its start; the
        // order must survive until the append clears it.
        QTest::newRow("backwards selection in the middle") << 9 << 6;
        QTest::newRow("caret in the middle") << 3 << 3;
    }

    void appendLandsAtTheEndAndClearsTheSelection() {
        QFETCH(int, base);
        QFETCH(int, extent);
        m_text->setText(QStringLiteral("hello world"));
        makeArea();
        m_area->select(base, extent);
        // Base and extent are kept as given and not sorted, so row 9 to 6 stays 9 to 6.
        QCOMPARE(m_text->selection(), (TextSelection{base, extent}));
        QSignalSpy edited(m_area.get(), &ScannedTextArea::userEdited);
        m_text->append(QStringLiteral(" from the pen "));
        QCOMPARE(m_text->text(), QStringLiteral("hello world from the pen "));
        // The selection is not collapsed at the end but has no value at all. The widget then
        // reports the end of the text as its caret.
        QVERIFY(!m_text->selection().isValid());
        QVERIFY(!m_area->hasSelectedText());
        QCOMPARE(m_area->cursorPosition(), m_text->length());
        QCOMPARE(edited.size(), 0); // not the user's edit
        // Typing goes on at the end, and the controller has a selection again.
        QTest::keyClicks(m_area.get(), "ok");
        QCOMPARE(m_text->text(), QStringLiteral("hello world from the pen ok"));
        QCOMPARE(m_text->selection(), TextSelection::collapsed(m_text->length()));
    }

    // Undo steps of the user have to survive text appended by the pen, in both directions, without
    // removing or duplicating it.
    void undoKeepsThePensText() {
        makeArea();
        QTest::keyClicks(m_area.get(), "abc");
        m_text->append(QStringLiteral(" pen"));
        QVERIFY(m_area->isUndoAvailable());
        // The step covers 0 to 3, "abc"; the appended part lies behind it and slides to the front.
        QTest::keyClick(m_area.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral(" pen"));
        m_text->append(QStringLiteral(" more"));
        // The append between undo and redo must not throw the redo step away: "abc" is put back at
        // 0, in front of both pen texts.
        QTest::keyClick(m_area.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral("abc pen more"));
        // Text set from outside leaves nothing that could be undone safely.
        m_text->setText(QStringLiteral("new"));
        QVERIFY(!m_area->isUndoAvailable());
        QVERIFY(!m_area->isRedoAvailable());
        QTest::keyClick(m_area.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral("new"));
    }

    void followsTheEndUnlessScrolledUp() {
        makeArea(QSize(300, 200));
        // Counts changes of the following state. The first 60 appends must cause none, which the
        // size check further down relies on.
        QSignalSpy following(m_area.get(), &ScannedTextArea::followingEndChanged);
        QScrollBar* bar = m_area->verticalScrollBar();
        // More text than a 300 by 200 view can hold, so that there is a scroll range to follow at
        // all.
        for (int i = 0; i < 60; ++i) {
            m_text->append(QStringLiteral("scanned line %1 ").arg(i));
        }
        QVERIFY(bar->maximum() > 0);
        QVERIFY(m_area->isFollowingEnd());
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(m_area->lineForPosition(m_text->length()) >= m_area->lineCount() - 1);

        // The user scrolls up: appends no longer move the view.
        bar->setValue(bar->maximum() / 3);
        QVERIFY(!m_area->isFollowingEnd());
        // One change in total: scrolling up ended the following, and the appends before it did not
        // make it flicker.
        QCOMPARE(following.size(), 1);
        const int value = bar->value();
        // The text position in the top corner is compared as well as the scroll value; together
        // they show that the same text stays at the same place.
        const qsizetype top = m_area->positionAt(QPoint(5, 5));
        for (int i = 0; i < 30; ++i) {
            m_text->append(QStringLiteral("more text %1 ").arg(i));
        }
        QCOMPARE(bar->value(), value);
        QCOMPARE(m_area->positionAt(QPoint(5, 5)), top);
        QVERIFY(bar->maximum() > value);

        // Back at the end, it follows again.
        bar->setValue(bar->maximum());
        QVERIFY(m_area->isFollowingEnd());
        // One long append that wraps over several lines must be followed just as many short ones
        // are.
        m_text->append(repeated(QStringLiteral("and more "), 400));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(m_area->isFollowingEnd());

        // Cleared while scrolled up: what the pen sends next is followed again.
        bar->setValue(0);
        QVERIFY(!m_area->isFollowingEnd());
        // Without text there is nothing to be scrolled up in, so the empty area counts as being at
        // its end and follows again.
        m_text->clear();
        for (int i = 0; i < 60; ++i) {
            m_text->append(QStringLiteral("after clearing %1 ").arg(i));
        }
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(m_area->isFollowingEnd());
    }

    void typingAtTheEndFollows() {
        m_text->setText(repeated(QStringLiteral("lorem ipsum "), 3000));
        makeArea(QSize(300, 200));
        QScrollBar* bar = m_area->verticalScrollBar();
        // Scrolled to the top first, so that it is the key that has to bring the view to the end.
        bar->setValue(0);
        QVERIFY(!m_area->isFollowingEnd());
        QTest::keyClick(m_area.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(m_area.get(), "end");
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(m_area->isFollowingEnd());
        // A scroll bar at its maximum is not enough: the caret itself has to be visible.
        QVERIFY(m_area->viewport()->rect().contains(m_area->cursorRect().center()));
    }

    void displayChangesLayOutTheViewAndKeepTheCaretLine_data() {
        // A row changes one field of a default display and names the expected direction per
        // measure. Signs are compared, not pixels, so the rows hold for whatever font the platform
        // has.
        QTest::addColumn<ReadingDisplay>("display");
        QTest::addColumn<int>("pitch");     // how the distance between lines changes: -1, 0, 1
        QTest::addColumn<int>("width");     // how a word's width changes
        QTest::addColumn<bool>("rebreaks"); // lines break anew: laid out on screen now, the rest later
        ReadingDisplay spaced;
        spaced.lineSpacing = 200;
        // Spacing between lines changes the pitch but neither the word width nor the breaks, hence
        // false in the last column.
        QTest::newRow("line spacing 200 %") << spaced << 1 << 0 << false;
        ReadingDisplay wide;
        wide.letterSpacing = 120;
        // The opposite case: words get wider and break elsewhere while the distance between lines
        // stays.
        QTest::newRow("letter spacing 120 %") << wide << 0 << 1 << true;
        ReadingDisplay large;
        large.textSize = 150;
        QTest::newRow("text 150 %") << large << 1 << 1 << true;
        ReadingDisplay small;
        small.textSize = 70;
        QTest::newRow("text 70 %") << small << -1 << -1 << true;
    }
    void displayChangesLayOutTheViewAndKeepTheCaretLine() {
        QFETCH(ReadingDisplay, display);
        QFETCH(int, pitch);
        QFETCH(int, width);
        QFETCH(bool, rebreaks);
        // A megabyte in one paragraph, the caret on a word far down in it.
        m_text->setText(repeated(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 1 << 20));
        makeArea();
        // The 45-character sentence is repeated 23302 times, 1048590 characters. Half of that is
        // 524295, exactly the start of a sentence, so the word is found at 524299.
        const qsizetype caret = m_text->text().indexOf(QStringLiteral("quick"), m_text->text().size() / 2);
        m_area->setCursorPosition(caret);
        m_area->ensureVisible(caret);
        // If the view followed the end, laying out the rest would pull it away from the caret and
        // the later position checks would mean nothing.
        QVERIFY(!m_area->isFollowingEnd());
        // Measures from the widget's own rectangles: the pitch from the tops of the caret's line
        // and the next one, the width from the first letter of "quick" to the space behind it. It
        // is called again after the change, when the lines may have other numbers.
        const auto measure = [this, caret] {
            const qsizetype line = m_area->lineForPosition(caret);
            // A next line exists because the caret is halfway through a text of a million
            // characters.
            const qsizetype next = m_area->lineRange(line + 1).first;
            const int linePitch = m_area->characterRect(next).top() - m_area->characterRect(caret).top();
            const int wordWidth =
                m_area->characterRect(caret + 5).left() - m_area->characterRect(caret).left();
            return std::pair{linePitch, wordWidth};
        };
        const auto inView = [this] { return m_area->viewport()->rect().contains(m_area->cursorRect()); };
        QVERIFY(inView());
        const auto [pitchBefore, widthBefore] = measure();
        // Used only by the row whose breaks must not change.
        const auto rangeBefore = m_area->lineRange(m_area->lineForPosition(caret));

        // Font and spacing are both set in each row; a spacing equal to the present one must not
        // disturb the row that tests the font.
        m_area->setFont(ReadingLook::font(display, m_area->font()));
        m_area->setLineSpacing(display.lineSpacing);
        // Only the view was laid out anew; the rest of the megabyte waits for the background.
        const qsizetype caretLine = m_area->lineForPosition(caret);
        if (rebreaks) {
            QVERIFY(m_area->isLayoutPending());
        } else {
            // Spacing between lines never changes where they break: nothing is laid out again.
            QCOMPARE(m_area->lineRange(caretLine), rangeBefore);
        }
        QVERIFY(inView());
        const auto [pitchAfter, widthAfter] = measure();
        // Reduces the difference to -1, 0 or 1, the form used in the data columns.
        QCOMPARE(pitchAfter > pitchBefore ? 1 : pitchAfter < pitchBefore ? -1 : 0, pitch);
        QCOMPARE(widthAfter > widthBefore ? 1 : widthAfter < widthBefore ? -1 : 0, width);
        // Once the rest is laid out, the caret's line has stayed where it was shown.
        const QRect shown = m_area->cursorRect();
        m_area->finishLayout();
        QVERIFY(inView());
        QCOMPARE(m_area->cursorRect().top(), shown.top());
        QCOMPARE(m_area->cursorPosition(), caret);
    }

    void readingLineDimsEveryLineButTheSpokenOne() {
        m_text->setText(QStringLiteral("first line words\nsecond line words\nthird line words"));
        makeArea();
        m_area->clearFocus(); // no caret: it is drawn inverted, never dimmed, and would darken its line
        // The darkest grey drawn in a line's band: its text.
        const auto darkest = [this](qsizetype line) {
            const QImage image = m_area->viewport()->grab().toImage();
            // The first character's rectangle supplies the line's top and bottom.
            const QRect band = m_area->characterRect(m_area->lineRange(line).first);
            int least = 255;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = 0; x < image.width() / 2; ++x) {
                    // Rectangles are in widget coordinates and the image in device pixels, hence
                    // the multiplication. With a ratio of 2, running to half the image width ends
                    // just inside its right edge.
                    least =
                        qMin(least,
                             qGray(image.pixel(x * image.devicePixelRatio(), y * image.devicePixelRatio())));
                }
            }
            return least;
        };
        const int normal = darkest(0);
        // Makes sure that dark text was found at all; an empty band would make the later
        // comparisons meaningless.
        QVERIFY(normal < 100);
        // The first line has 16 characters and its break, so the second starts at 17 and "second"
        // ends at 23. The third line starts at 35.
        m_area->setSpokenWord(17, 23); // "second"
        QCOMPARE(darkest(0), normal);  // off: nothing dims
        m_area->setReadingLine(true);
        // The lines without the spoken word must be clearly lighter, by over 80 of 255 grey
        // levels, while the spoken one may differ from normal by less than 20.
        for (qsizetype line : {0, 2}) {
            QVERIFY2(darkest(line) > normal + 80, qPrintable(QString::number(darkest(line))));
        }
        QVERIFY(darkest(1) < normal + 20);
        // The word moves on to the next line, and the shade with it.
        m_area->setSpokenWord(35, 40); // "third"
        QVERIFY(darkest(1) > normal + 80);
        QVERIFY(darkest(2) < normal + 20);
        // The reading ends: every line is back.
        m_area->clearSpokenWord();
        // Exact equality here: no trace of the dimming may remain.
        for (qsizetype line : {0, 1, 2}) {
            QCOMPARE(darkest(line), normal);
        }
    }

    void typingAtTheEndNeverCopiesTheText() {
        QString big;
        // Room for about three million characters with one million used, so that the edits below
        // have no reason to reallocate and a changed address can only mean a copy.
        big.reserve(3 << 20);
        // Appending fills the reserved buffer; assigning the result would have replaced it with
        // one that has no spare room.
        big += repeated(QStringLiteral("The quick brown fox jumps over the dog. "), 1 << 20);
        m_text->setText(big);
        // Drops the local reference. QString shares its data, and an edit while a second reference
        // exists would copy the whole text.
        big = QString();
        makeArea();
        QTest::keyClick(m_area.get(), Qt::Key_End, Qt::ControlModifier);
        // An address to compare, not a string to keep: holding a QString here would itself force
        // the copy the test looks for.
        const QChar* buffer = m_text->text().constData();
        QTest::keyClicks(m_area.get(), "typed at the end");
        QTest::keyClick(m_area.get(), Qt::Key_Backspace);
        m_text->append(QStringLiteral("and a frame from the pen "));
        // Lets timers and pending repaints run, in case one of them takes hold of the text.
        QTest::qWait(20);
        // The same buffer: nothing held a second reference to it during an edit.
        QCOMPARE(m_text->text().constData(), buffer);
        QVERIFY(m_text->text().endsWith(QStringLiteral("typed at the enand a frame from the pen ")));
    }

    // Also supplies the rows of editsLayOutLikeAFreshLayout(). Sizes are minimum character counts,
    // reached in whole units by repeated().
    void wrapsWithoutLosingText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        const QString latin = repeated(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 6000);
        QTest::newRow("latin") << latin << 400;
        QTest::newRow("latin narrow") << latin.left(20000) << 120;
        // Has no spaces to break at, so breaks must come between characters.
        QTest::newRow("japanese without spaces")
            << repeated(QStringLiteral("日本語の文章は単語の間に空白がありません。これは試験です。"), 8000)
            << 333;
        // A break must not fall between the two halves of a surrogate pair, which these characters
        // beyond U+FFFF would reveal.
        QTest::newRow("emoji and surrogate pairs")
            << repeated(QStringLiteral("\U0001F600\U0001F680 ok \U0001D400\U0001D401\U0001D402 "), 3000)
            << 250;
        QTest::newRow("combining marks")
            << repeated(QStringLiteral("e\u0301\u0323 a\u0308\u0304 Zalgo\u0336\u0337\u0338\u0335\u0334 "),
                        4000)
            << 300;
        QTest::newRow("right to left")
            << repeated(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD "
                                       "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 123 "),
                        20000)
            << 280;
        // 700 letters are far wider than 260 pixels, so the line has to break inside the word,
        // whereas words are otherwise kept whole.
        QTest::newRow("very long words")
            << repeated(QString(700, u'x') + u' ' + QString(90, u'y') + u' ', 40000) << 260;
        // Holds empty paragraphs, whose line has length 0 but still counts in the partition.
        QTest::newRow("paragraphs") << repeated(QStringLiteral("short\n\nline with more words in it\n"),
                                                20000)
                                    << 150;
        QTest::newRow("tabs and mixed scripts")
            << repeated(QStringLiteral("a\tb\tc Привет мир 中文 한국어 العربية "), 15000) << 310;
    }

    void wrapsWithoutLosingText() {
        QFETCH(QString, text);
        QFETCH(int, width);
        m_text->setText(text);
        makeArea(QSize(width, 300));
        // Forces the background layout to its end at once; the checks below look at lines far
        // outside the view.
        m_area->finishLayout();
        QVERIFY(!m_area->isLayoutPending());
        // Guards against a pass on text that did not wrap at all.
        QVERIFY(m_area->lineCount() > 10);
        checkLines(*m_area, text);
    }

    // Lines kept up to date edit by edit break exactly where a fresh layout of the final text does.
    void editsLayOutLikeAFreshLayout_data() { wrapsWithoutLosingText_data(); }

    void editsLayOutLikeAFreshLayout() {
        QFETCH(QString, text);
        QFETCH(int, width);
        // Keeps the two full layouts quick. Rows that are already shorter stay as they are.
        text = text.left(30000);
        m_text->setText(text);
        makeArea(QSize(width, 300));
        m_area->finishLayout();
        // Taken before the edits, so later changes in length do not move it.
        const qsizetype middle = text.size() / 2;
        // A word typed into the middle, a piece taken out, a frame appended, a
        // paragraph broken and joined again, a paste of several paragraphs.
        m_area->setCursorPosition(middle);
        QTest::keyClicks(m_area.get(), "inserted words");
        // Takes out 300 characters, enough to span several lines.
        m_area->select(1000, 1300);
        QTest::keyClick(m_area.get(), Qt::Key_Delete);
        m_text->append(QStringLiteral("The quick brown fox jumps over the dog. "));
        m_area->setCursorPosition(5000);
        // Splits a paragraph and joins it again, so that the lines after it are counted as another
        // paragraph for a moment and must return to their old breaks.
        QTest::keyClick(m_area.get(), Qt::Key_Return);
        QTest::keyClick(m_area.get(), Qt::Key_Backspace);
        m_area->setCursorPosition(20);
        QTest::keyClick(m_area.get(), Qt::Key_Delete);
        QTest::keyClick(m_area.get(), Qt::Key_Delete);
        // Two kinds of break in one paste; both count as a paragraph end once inserted.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nparagraphs\r\nthree"));
        // The shortest rows hold about 3000 and 4000 characters, so this and the position 5000
        // above lie beyond their end.
        m_area->setCursorPosition(12000);
        QTest::keyClick(m_area.get(), Qt::Key_V, Qt::ControlModifier);
        m_area->setCursorPosition(0);
        // Shifts every position behind it by 13, so line starts that were not moved along would
        // show up in the comparison.
        QTest::keyClicks(m_area.get(), "At the start ");
        m_area->finishLayout();

        const QString final = m_text->text();
        checkLines(*m_area, final);
        // Filled before its area exists, so that area lays the final text out in one go with no
        // edit history.
        TextController fresh;
        fresh.setText(final);
        ScannedTextArea other(&fresh);
        other.resize(m_area->size());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.finishLayout();
        // Lines can be compared only at the same wrapping width, which a scroll bar shown in one
        // of them would change.
        QCOMPARE(other.wrapWidth(), m_area->wrapWidth());
        const auto edited = linesOf(*m_area);
        const auto laidOut = linesOf(other);
        QCOMPARE(edited.size(), laidOut.size());
        for (qsizetype i = 0; i < edited.size(); ++i) {
            // Reports the first line that differs with both ranges, as start and length.
            QVERIFY2(edited.at(i) == laidOut.at(i), qPrintable(QStringLiteral("line %1: %2+%3 against %4+%5")
                                                                   .arg(i)
                                                                   .arg(edited.at(i).first)
                                                                   .arg(edited.at(i).second)
                                                                   .arg(laidOut.at(i).first)
                                                                   .arg(laidOut.at(i).second)));
        }
    }

    // Random edits from the user and from outside, scrolling and background layout in
    // between: after each step the lines on screen are laid out and fit, and the lines
    // always break where a fresh layout of the same text breaks them.
    void randomEditsLayOutLikeAFreshLayout_data() {
        // A fixed seed gives the same sequence of edits on each run, so a failing step can be
        // repeated.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("latin") << 1u << repeated(QStringLiteral("scanned words of a line "), 20000) << 300;
        QTest::newRow("japanese") << 2u << repeated(QStringLiteral("日本語の文章は空白がありません。"), 12000)
                                  << 260;
        QTest::newRow("mixed")
            << 3u
            << repeated(QStringLiteral("mixed \u05E9\u05DC\u05D5\u05DD 中文 \U0001F600 e\u0301 "), 15000)
            << 230;
        // Starts without any text, so the first edits have to build up lines from nothing.
        QTest::newRow("from empty") << 4u << QString() << 200;
    }

    void randomEditsLayOutLikeAFreshLayout() {
        QFETCH(quint32, seed);
        QFETCH(QString, text);
        QFETCH(int, width);
        m_text->setText(text);
        makeArea(QSize(width, 250));
        QRandomGenerator random(seed);
        // Chosen to move breaks in different ways: wide unbroken words, marks that join the
        // character before them, right-to-left text, double spaces and new paragraphs.
        const QStringList pieces{QStringLiteral("word "),
                                 QStringLiteral("日本語"),
                                 QStringLiteral("\U0001F600"),
                                 QStringLiteral("e\u0301"),
                                 QStringLiteral("\u05E9\u05DC\u05D5\u05DD "),
                                 QStringLiteral("\n"),
                                 QString(120, u'w'),
                                 QStringLiteral("  "),
                                 QStringLiteral("line\nbreaks\n\nand more ")};
        QScrollBar* bar = m_area->verticalScrollBar();
        for (int step = 1; step <= 400; ++step) {
            const qsizetype length = m_text->length();
            // The bound is exclusive, so one is added to let the end of the text come up too.
            const qsizetype at = length ? qsizetype(random.bounded(int(length) + 1)) : 0;
            const QString piece = pieces.at(random.bounded(int(pieces.size())));
            // Values 0 to 5 pick an edit or a scroll; 6 falls to the default branch.
            switch (random.bounded(7)) {
            case 0:
                m_area->replaceRange(at, at, piece);
                break;
            case 1:
                // Removes up to 299 characters. Near the end of the text the range can reach past
                // it, so the edit has to cope with that.
                m_area->replaceRange(at, at + random.bounded(300), QString());
                break;
            case 2:
                m_text->append(piece);
                break;
            case 3:
                // A change from outside the widget, at a random place, with a default-constructed
                // selection instead of a caret.
                m_text->replace(at, at + random.bounded(40), piece, {});
                break;
            case 4:
                // Adding one keeps the bound positive when there is nothing to scroll; the value
                // is then 0.
                bar->setValue(random.bounded(bar->maximum() + 1));
                break;
            case 5:
                m_area->setCursorPosition(at);
                // Six keys and a backspace leave "typed" without its space, so the breaks are
                // revised at each key.
                QTest::keyClicks(m_area.get(), "typed ");
                QTest::keyClick(m_area.get(), Qt::Key_Backspace);
                break;
            default:
                QCoreApplication::processEvents(); // a slice of background layout
                break;
            }
            // What is on screen is laid out for the current width.
            const qsizetype top = m_area->lineForPosition(m_area->positionAt(QPoint(2, 2)));
            const qsizetype bottom = m_area->lineForPosition(m_area->positionAt(QPoint(2, 248)));
            for (qsizetype i = top; i <= bottom; ++i) {
                // A line of one or two units may be a single cluster, such as a surrogate pair,
                // and has nowhere to break.
                if (m_area->lineRange(i).second > 2) {
                    QVERIFY2(m_area->lineNaturalWidth(i) <= m_area->wrapWidth() + 0.01,
                             qPrintable(QStringLiteral("step %1, line %2").arg(step).arg(i)));
                }
            }
            // The full comparison is costly, so it runs at steps 100, 200, 300 and 400; the check
            // of the visible lines above runs at each step.
            if (step % 100 != 0) {
                continue;
            }
            // Differences far from the view count as well, so the pending layout has to be
            // complete first.
            m_area->finishLayout();
            const QString now = m_text->text();
            checkLines(*m_area, now);
            TextController freshText;
            freshText.setText(now);
            ScannedTextArea fresh(&freshText);
            fresh.setFocusPolicy(Qt::NoFocus); // no caret drawn in either
            fresh.resize(m_area->size());
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            fresh.finishLayout();
            QVERIFY2(linesOf(fresh) == linesOf(*m_area), qPrintable(QStringLiteral("step %1").arg(step)));
            // And it draws what a fresh view of the same text draws (no layout kept from older text).
            m_area->clearFocus();
            m_area->setCursorPosition(m_area->cursorPosition()); // no selection shown
            // Both views must start at the same pixel. The check that follows shows that the value
            // was accepted and not cut down by a shorter scroll range.
            fresh.verticalScrollBar()->setValue(bar->value());
            QCOMPARE(fresh.verticalScrollBar()->value(), bar->value());
            QCOMPARE(m_area->viewport()->grab().toImage(), fresh.viewport()->grab().toImage());
            // Restores the focus for the steps that follow.
            m_area->setFocus();
        }
    }

    // A change that leaves every line where it was (one character for another)
    // is drawn: nothing shaped for the old text is shown again.
    void drawsTheTextAsItIsNow_data() {
        // Says which path the edit takes: through the widget's keys or directly through the
        // controller.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("changed from outside") << false << false;
        QTest::newRow("changed while hidden") << false << true;
        QTest::newRow("typed over a selection") << true << false;
    }

    void drawsTheTextAsItIsNow() {
        QFETCH(bool, typed);
        QFETCH(bool, hidden);
        m_text->setText(repeated(QStringLiteral("alpha beta gamma delta "), 200));
        makeArea(QSize(300, 200));
        // Keeps the edited word in the picture.
        m_area->verticalScrollBar()->setValue(0);
        const QImage before = m_area->viewport()->grab().toImage();
        if (typed) {
            // In "alpha beta" index 8 is the "t", so each path turns "beta" into "beXa" without
            // changing the length.
            m_area->select(8, 9);
            QTest::keyClicks(m_area.get(), "X");
        } else {
            // While hidden the area gets no paint event for the edit, so when it is shown again it
            // must not rely on having been repainted in between.
            if (hidden) {
                m_area->hide();
            }
            m_text->replace(8, 9, QStringLiteral("X"), TextSelection::collapsed(9));
            m_area->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
        }
        QCOMPARE(m_text->text().left(12), QStringLiteral("alpha beXa g"));
        m_area->clearFocus();
        TextController freshText;
        freshText.setText(m_text->text());
        ScannedTextArea fresh(&freshText);
        fresh.setFocusPolicy(Qt::NoFocus);
        fresh.resize(m_area->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.verticalScrollBar()->setValue(0);
        // Confirms the premise: the first line has the same range, and a difference in the
        // pictures comes from what is drawn in it.
        QCOMPARE(m_area->lineRange(0), fresh.lineRange(0));
        const QImage after = m_area->viewport()->grab().toImage();
        QVERIFY(after != before);
        QCOMPARE(after, fresh.viewport()->grab().toImage());
    }

    // After an edit the window shows what a fresh text area shows for the same text, to the
    // pixel: accents above a line and descenders below it are erased with their line and
    // drawn again with it, also where they reach into the margin or a neighbour's box, and
    // a neighbour whose accents reach into a line drawn again is drawn again too. What a
    // line reaches out with is measured line by line, so the rows cover a line whose ink
    // shrinks or grows, marks that reach over a whole line, a view scrolled by part of a
    // line, and a Japanese line from the fallback fonts, whose selection is taller than
    // a Latin line. The picture is the window's backing store, which the offscreen
    // platform keeps from frame to frame and into which only what the widget asked to
    // repaint is drawn again, as on a real screen (QWidget::grab() would draw everything
    // anew and hide the fault).
    void editsLeaveNoStalePixels_data() {
        // The edit column names a branch of the test and from and to are its range. With "type",
        // an empty string in the typed column stands for Backspace.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("fallbacks");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // Qt stacks these marks over a Z itself, higher than a line.
        const QString marks = QStringLiteral("eins\nzwei\nZ\u0303\u0308\u0301 drei");
        // The unit has 9 characters, so 360 characters make exactly 40 lines, enough to scroll in
        // a view 200 pixels high.
        const QString manyLines = repeated(QStringLiteral("ÖÜ Zeile\n"), 40 * 9); // 40 lines
        QTest::newRow("clear") << QStringLiteral("ÖÜber Äpfel\nÜbung Öl gjpq\n") << 0 << false << "clear" << 0
                               << 0 << QString() << QString();
        QTest::newRow("pen appends") << QStringLiteral("Zeile eins\n") << 0 << false << "append" << 0 << 0
                                     << QString()
                                     << QStringLiteral("Zeile eins\nÖÜ Zeile zwei\nÄrger über Öl\ngjpq ÜÖ");
        // 16 to 30 is the second line with its break: the first takes 15 characters and a break,
        // the second 13 and a break. The line below moves up into its place.
        QTest::newRow("delete a line with accents")
            << QStringLiteral("Zeile eins gjpq\nÄrger über Öl\nÖÜ zuletzt") << 0 << false << "type" << 16
            << 30 << QString() << QStringLiteral("Zeile eins gjpq\nÖÜ zuletzt");
        QTest::newRow("type over a selection")
            << QStringLiteral("Zeile eins\nÖÜ zwei") << 0 << false << "type" << 11 << 13 << "ou"
            << QStringLiteral("Zeile eins\nou zwei");
        QTest::newRow("replaced from outside")
            << QStringLiteral("Zeile eins\nÖl zwei") << 0 << false << "replace" << 11 << 12 << "o"
            << QStringLiteral("Zeile eins\nol zwei");
        // The edit lies at the end of the first line, while the accents of the untouched second
        // line may reach up into it.
        QTest::newRow("typed above accents")
            << QStringLiteral("Zeile eins\nÖÜ zwei\ndrei") << 0 << false << "type" << 10 << 10 << "s"
            << QStringLiteral("Zeile einss\nÖÜ zwei\ndrei");
        // The letter at 10 and its three marks fill 10 to 14. A plain Z replaces them, and the ink
        // high above it has to vanish.
        QTest::newRow("marks typed over")
            << marks << 0 << false << "type" << 10 << 14 << "Z" << QStringLiteral("eins\nzwei\nZ drei");
        // Position 45 is the start of the sixth line, 5 times 9. A scroll value of 7 leaves the
        // top line partly cut off.
        QTest::newRow("scrolled, then typed over") << manyLines << 7 << false << "type" << 45 << 47 << "ou"
                                                   << QString(manyLines).replace(45, 2, QStringLiteral("ou"));
        // The six characters from 11 to 17 are selected before the first picture is taken; the
        // edit is merely dropping the selection, and the text stays the same.
        QTest::newRow("selected Japanese line unselected")
            << QStringLiteral("Zeile eins\n日本語の文章\nZeile drei") << 0 << true << "unselect" << 11 << 17
            << QString() << QStringLiteral("Zeile eins\n日本語の文章\nZeile drei");
    }

    void editsLeaveNoStalePixels() {
        QFETCH(QString, text);
        QFETCH(int, scroll);
        QFETCH(bool, fallbacks);
        QFETCH(QString, edit);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        const QString hint = QStringLiteral("Scanned content is shown here");
        if (fallbacks) {
            FallbackFonts::registerFonts();
        }
        // Used for both areas, so a difference in the pictures cannot come from the font.
        const QFont font =
            fallbacks ? FallbackFonts::withFallbacks(QApplication::font()) : QApplication::font();
        m_text->setText(text);
        makeArea(QSize(300, 200));
        m_area->setFont(font);
        m_area->setPlaceholderText(hint);
        m_area->clearFocus(); // no caret, which a fresh area would not draw either
        m_area->verticalScrollBar()->setValue(scroll);
        if (edit == u"unselect") {
            m_area->select(from, to);
        }
        // Events are processed first so that a repaint already requested reaches the window; then
        // the screen is read, without asking the widget to paint.
        auto onScreen = [](QWidget* window) {
            QCoreApplication::processEvents(); // the repaint that is due
            return window->screen()->grabWindow(window->winId()).toImage();
        };
        // Not just for comparison: it makes the old content reach the window, so there is
        // something that could be left behind.
        const QImage before = onScreen(m_area.get());
        if (edit == u"clear") {
            m_text->clear();
        } else if (edit == u"append") {
            // Three separate appends, the last without a break, so that a line is added below ink
            // that was drawn before.
            m_text->append(QStringLiteral("ÖÜ Zeile zwei\n"));
            m_text->append(QStringLiteral("Ärger über Öl\n"));
            m_text->append(QStringLiteral("gjpq ÜÖ"));
        } else if (edit == u"type") {
            m_area->select(from, to);
            if (typed.isEmpty()) {
                QTest::keyClick(m_area.get(), Qt::Key_Backspace);
            } else {
                QTest::keyClicks(m_area.get(), typed);
            }
            m_area->clearFocus();
        } else if (edit == u"replace") {
            m_text->replace(from, to, typed, {});
        } else {
            // Placing the caret drops the selection made before the first picture.
            m_area->setCursorPosition(to);
        }
        QCOMPARE(m_text->text(), after);
        // An edit that scrolled the view would compare other lines than intended, and the fresh
        // area below is set to this same value.
        QCOMPARE(m_area->verticalScrollBar()->value(), scroll);
        const QImage shown = onScreen(m_area.get());
        QVERIFY(shown != before);

        TextController freshText;
        freshText.setText(m_text->text());
        ScannedTextArea fresh(&freshText);
        fresh.setFocusPolicy(Qt::NoFocus);
        fresh.setFont(font);
        fresh.setPlaceholderText(hint);
        fresh.resize(m_area->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        fresh.verticalScrollBar()->setValue(scroll);
        const QImage expected = onScreen(&fresh);
        QCOMPARE(shown.size(), expected.size());
        // Grows to the box around all differing pixels; starting empty, it stays empty when the
        // pictures agree. A box tells more about a stale strip than the first wrong pixel would.
        QRect wrong;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    wrong |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("pixels differ in x %1..%2, y %3..%4")
                                                 .arg(wrong.left())
                                                 .arg(wrong.right())
                                                 .arg(wrong.top())
                                                 .arg(wrong.bottom())));
    }

    // The layouts kept for drawing move with the text after an edit and are
    // dropped where the edit touched the text they were made from.
    void lineLayoutCacheFollowsEdits() {
        // Declared before the cache, which is given a pointer to it and so must be destroyed
        // first.
        LineBreaker breaker;
        breaker.setFont(QApplication::font());
        breaker.setWidth(200);
        LineLayoutCache cache(&breaker);
        QString text = QStringLiteral("first line\nsecond line\nthird line");
        // Describes a line that is a whole paragraph by itself, its end excluding the break, as
        // suits this text of three short paragraphs.
        auto lineAt = [&](qsizetype start, qsizetype length) {
            TextLineIndex::LineInfo info;
            info.start = start;
            info.length = length;
            info.paragraphStart = start;
            info.paragraphEnd = start + length;
            info.known = true;
            return info;
        };
        // "first line" and its break take 11 characters, so the second line starts at 11; with 11
        // more and a break the third starts at 23.
        QTextLayout* second = cache.layout(text, lineAt(11, 11));
        QTextLayout* third = cache.layout(text, lineAt(23, 10));
        QCOMPARE(second->text(), QStringLiteral("second line"));
        // Comparing addresses shows that the layout was reused and not made anew with the same
        // content.
        QCOMPARE(cache.layout(text, lineAt(11, 11)), second); // kept
        // Text inserted before both: they move with it.
        text.insert(0, QStringLiteral(">> "));
        // The fields are the position, the number of characters removed and the number inserted.
        // The text is changed first and the cache told afterwards; the lines are then asked for at
        // 14 and 26.
        cache.applyChange(TextChange{0, 0, 3});
        QCOMPARE(cache.layout(text, lineAt(14, 11)), second);
        QCOMPARE(cache.layout(text, lineAt(26, 10)), third);
        // One character of the second line replaced: its layout is made again, the third stays.
        text.replace(14, 1, QStringLiteral("S"));
        cache.applyChange(TextChange{14, 1, 1});
        // Judged by its text and not by its address, since a new layout could be given the memory
        // of the dropped one.
        QTextLayout* remade = cache.layout(text, lineAt(14, 11));
        QCOMPARE(remade->text(), QStringLiteral("Second line"));
        QCOMPARE(cache.layout(text, lineAt(26, 10)), third);
        // The second line removed: the third now starts where it did, with a layout of its own text.
        text.remove(14, 12);
        // Takes out 11 characters and their break, so the third line moves from 26 to 14, the very
        // start the removed line had. A lookup by start alone must not return the old line's
        // layout.
        cache.applyChange(TextChange{14, 12, 0});
        QCOMPARE(cache.layout(text, lineAt(14, 10)), third);
        QCOMPARE(third->text(), QStringLiteral("third line"));
    }

    // The frame shows focus, and a style sheet can style the text area like Qt's text fields.
    void frameShowsFocusAndTakesStyleSheets() {
        makeArea();
        m_area->setStyleSheet(QStringLiteral("ScannedTextArea { border: 2px solid rgb(0, 0, 255); }"
                                             "ScannedTextArea:focus { border: 2px solid rgb(255, 0, 0); }"));
        // Counts exact matches, so blended pixels at the edges of other drawing do not add to it.
        auto count = [this](QColor colour) {
            const QImage image = m_area->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    n += image.pixelColor(x, y) == colour ? 1 : 0;
                }
            }
            return n;
        };
        // makeArea() has left the area focused. A border 2 pixels thick around 420 by 300 has 2864
        // pixels, so 100 is a cautious floor.
        QVERIFY(count(QColor(255, 0, 0)) > 100);
        QCOMPARE(count(QColor(0, 0, 255)), 0);
        m_area->clearFocus();
        QTRY_VERIFY(!m_area->hasFocus());
        QVERIFY(count(QColor(0, 0, 255)) > 100);
        QCOMPARE(count(QColor(255, 0, 0)), 0);
        // Without a style sheet the style's own frame still tells focus apart.
        m_area->setStyleSheet(QString());
        const QRect frameTop(0, 0, m_area->width(), m_area->viewport()->y()); // the frame, not the caret
        QVERIFY(!frameTop.isEmpty());
        // Compares with the same strip after the focus returns, because the style decides how its
        // frame looks.
        const QImage unfocused = m_area->grab(frameTop).toImage();
        m_area->setFocus();
        QTRY_VERIFY(m_area->hasFocus());
        QVERIFY(m_area->grab(frameTop).toImage() != unfocused);
    }

    void resizeLaysOutAgain() {
        const QString text = repeated(QStringLiteral("wrap me again when the width changes "), 20000);
        m_text->setText(text);
        makeArea(QSize(500, 300));
        m_area->finishLayout();
        const qsizetype wide = m_area->lineCount();
        m_area->resize(250, 300);
        // Here the background layout has to finish by itself through the event loop, unlike the
        // direct call above, so the wait is generous.
        QTRY_VERIFY_WITH_TIMEOUT(!m_area->isLayoutPending(), 20000);
        QVERIFY(m_area->lineCount() > wide);
        checkLines(*m_area, text);
        // Lines on screen are laid out before the background layout gets to them.
        m_area->resize(400, 300);
        // Asked for right after the resize, with no event processing in between, so the background
        // has had no turn yet.
        const auto [first, last] = std::pair{m_area->lineForPosition(m_area->positionAt(QPoint(5, 5))),
                                             m_area->lineForPosition(m_area->positionAt(QPoint(5, 290)))};
        for (qsizetype i = first; i <= last; ++i) {
            QVERIFY(m_area->lineNaturalWidth(i) <= m_area->wrapWidth() + 0.01);
        }
    }

    void copyCutAndPasteUseTheClipboard() {
        m_text->setText(QStringLiteral("copy this text"));
        makeArea();
        m_area->select(5, 9);
        QTest::keyClick(m_area.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("this"));
        // Leaves two spaces in a row and the caret between them at 5, where the paste then goes.
        QTest::keyClick(m_area.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral("copy  text"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("this"));
        // Holds a Windows break and a lone carriage return; the text keeps a plain line feed for
        // each.
        QGuiApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\rthree"));
        QTest::keyClick(m_area.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral("copy one\ntwo\nthree text"));
        // The paste is one undo step, and undoing it leaves the cut before it in place.
        QTest::keyClick(m_area.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral("copy  text"));
    }

    void contextMenuHasTheStandardActions() {
        m_text->setText(QStringLiteral("menu text"));
        makeArea();
        m_area->select(0, 4);
        // Each call makes a new menu that the caller owns, hence the smart pointer.
        std::unique_ptr<QMenu> menu(m_area->createStandardContextMenu());
        QStringList names;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                names << action->objectName();
            }
        }
        // The comparison covers the order too. Object names are used because the visible texts
        // change with the language.
        QCOMPARE(names, (QStringList{"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste",
                                     "edit-delete", "select-all"}));
        auto action = [&](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };
        // Only the start is compared, as a shortcut may follow behind a tab character.
        QVERIFY(action("edit-copy")->text().startsWith(QStringLiteral("&Copy")));
        QVERIFY(action("edit-copy")->isEnabled());
        // Text set through the controller is not an edit that can be undone.
        QVERIFY(!action("edit-undo")->isEnabled());
        // The action works on the area's selection, 0 to 4, and leaves the leading space.
        action("edit-delete")->trigger();
        QCOMPARE(m_text->text(), QStringLiteral(" text"));
        action("select-all")->trigger();
        QCOMPARE(m_area->selectedText(), QStringLiteral(" text"));

        // Qt's own translations name the actions in the interface language.
        QTranslator qtbase;
        // Needs Qt's German translation to be installed where the library looks for it.
        QVERIFY(qtbase.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        // Needed only while the menu is made, since the action texts are fetched then; removing it
        // at once keeps later tests in their usual language.
        QCoreApplication::installTranslator(&qtbase);
        std::unique_ptr<QMenu> german(m_area->createStandardContextMenu());
        QCoreApplication::removeTranslator(&qtbase);
        QStringList texts;
        for (QAction* a : german->actions()) {
            // Cuts off a shortcut that follows the label after a tab.
            texts << a->text().section(u'\t', 0, 0);
        }
        QVERIFY2(texts.contains(QStringLiteral("&Kopieren")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(u'|')));

        // Read-only: only copying and selecting remain.
        m_area->setReadOnly(true);
        // A new menu, because the enabled states are set when it is created.
        std::unique_ptr<QMenu> readOnly(m_area->createStandardContextMenu());
        auto enabled = [&](const char* name) {
            return readOnly->findChild<QAction*>(QLatin1String(name))->isEnabled();
        };
        QVERIFY(!enabled("edit-paste"));
        QVERIFY(!enabled("edit-cut"));
        QVERIFY(enabled("edit-copy"));
        QVERIFY(enabled("select-all"));
    }

    void placeholderShowsWhileEmpty() {
        makeArea();
        // Placeholder and text get colours far apart, so a count of red pixels sees the
        // placeholder alone.
        QPalette palette = m_area->palette();
        palette.setColor(QPalette::PlaceholderText, QColor(255, 0, 0));
        palette.setColor(QPalette::Text, QColor(0, 0, 255));
        m_area->setPalette(palette);
        m_area->setPlaceholderText(QStringLiteral("Scanned content is shown here"));
        auto reds = [this] {
            const QImage image = m_area->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // A range instead of an exact colour, because thin glyphs consist largely of
                    // blended edge pixels.
                    count += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
                }
            }
            return count;
        };
        QVERIFY(reds() > 50);
        m_text->append(QStringLiteral("text"));
        QCOMPARE(reds(), 0);
        m_text->clear();
        QVERIFY(reds() > 50);
    }

    void selectionIsDrawnWithTheHighlightColours() {
        m_text->setText(QStringLiteral("highlighted words here"));
        makeArea();
        QPalette palette = m_area->palette();
        palette.setColor(QPalette::Highlight, QColor(0, 200, 0));
        m_area->setPalette(palette);
        auto greens = [this] {
            const QImage image = m_area->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // An exact match works here: the highlight is a filled area, not thin glyph
                    // strokes.
                    count += image.pixelColor(x, y) == QColor(0, 200, 0) ? 1 : 0;
                }
            }
            return count;
        };
        QCOMPARE(greens(), 0);
        // Covers "highlighted", 11 letters, whose background gives far more than 100 pixels.
        m_text->setSelection(TextSelection{0, 11});
        QVERIFY(greens() > 100);
        // The append invalidates the selection, so its colour must be gone from the view too.
        m_text->append(QStringLiteral(" pen"));
        QCOMPARE(greens(), 0);
    }

    void inputMethodComposesAndCommits() {
        m_text->setText(QStringLiteral("ab"));
        makeArea();
        m_area->setCursorPosition(1);
        // Puts the composing caret behind the first of the two composed characters.
        QList<QInputMethodEvent::Attribute> attributes{{QInputMethodEvent::Cursor, 1, 1, QVariant()}};
        QInputMethodEvent compose(QStringLiteral("かな"), attributes);
        QApplication::sendEvent(m_area.get(), &compose);
        QCOMPARE(m_text->text(), QStringLiteral("ab")); // composing is not text yet
        QCOMPARE(m_area->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
        // The position refers to the surrounding text, which does not contain the composed
        // characters either.
        QCOMPARE(m_area->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
        QVERIFY(m_area->inputMethodQuery(Qt::ImCursorRectangle).toRectF().isValid());
        // Created after the composing event, so the single count belongs to the commit.
        QSignalSpy edited(m_area.get(), &ScannedTextArea::userEdited);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("仮名"));
        QApplication::sendEvent(m_area.get(), &commit);
        QCOMPARE(m_text->text(), QStringLiteral("a仮名b"));
        // Two characters committed at 1 put the caret at 3.
        QCOMPARE(m_area->cursorPosition(), qsizetype(3));
        QCOMPARE(edited.size(), 1);
        // A commit that replaces text before the caret.
        QInputMethodEvent replace;
        // The start is relative to the caret: from 3 back by 2 covers 1 to 3, the characters just
        // committed.
        replace.setCommitString(QStringLiteral("漢字"), -2, 2);
        QApplication::sendEvent(m_area.get(), &replace);
        QCOMPARE(m_text->text(), QStringLiteral("a漢字b"));
        // The surrounding text is a window around the caret, not the whole text.
        m_text->setText(repeated(QStringLiteral("long paragraph "), 10000));
        m_area->setCursorPosition(50000);
        const QString around = m_area->inputMethodQuery(Qt::ImSurroundingText).toString();
        QVERIFY(around.size() <= 512);
        QCOMPARE(around.mid(m_area->inputMethodQuery(Qt::ImCursorPosition).toInt(), 10),
                 m_text->text().mid(50000, 10));
    }

    void accessibleAsEditableText() {
        m_text->setText(QStringLiteral("first line\nsecond line"));
        makeArea();
        m_area->setAccessibleName(QStringLiteral("Scanned text"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_area.get());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Scanned text"));
        QCOMPARE(iface->text(QAccessible::Value), m_text->text());
        QVERIFY(iface->state().editable);
        QVERIFY(iface->state().multiLine);
        QAccessibleTextInterface* text = iface->textInterface();
        QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
        QVERIFY(text);
        QVERIFY(editable);
        // 10 characters, the break and 11 more.
        QCOMPARE(text->characterCount(), 22);
        QCOMPARE(text->text(0, 5), QStringLiteral("first"));
        int start = 0;
        int end = 0;
        // Offset 13 lies within "second", which runs from 11 to 17.
        QCOMPARE(text->textAtOffset(13, QAccessible::WordBoundary, &start, &end), QStringLiteral("second"));
        // A line that ends in a break is reported together with it; the last line has none.
        QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("first line\n"));
        QCOMPARE(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("second line"));
        QCOMPARE(text->textAtOffset(15, QAccessible::ParagraphBoundary, &start, &end),
                 QStringLiteral("second line"));
        // The character before offset 15 is the one at 14, the "o" of "second".
        QCOMPARE(text->textBeforeOffset(15, QAccessible::CharBoundary, &start, &end), QStringLiteral("o"));

        // The first argument is the selection's index; this text has one, numbered 0.
        text->setSelection(0, 6, 11);
        QCOMPARE(m_text->selection(), (TextSelection{6, 11}));
        int s = 0;
        int e = 0;
        text->selection(0, &s, &e);
        QCOMPARE(std::pair(s, e), std::pair(6, 11));
        text->setCursorPosition(3);
        QCOMPARE(text->cursorPosition(), 3);
        QCOMPARE(m_text->selection(), TextSelection::collapsed(3));
        const QRect rect = text->characterRect(3);
        QVERIFY(rect.isValid());
        // Round trip: the middle of a character's rectangle must lead back to its offset.
        QCOMPARE(text->offsetAtPoint(rect.center()), 3);

        QSignalSpy edited(m_area.get(), &ScannedTextArea::userEdited);
        editable->replaceText(0, text->characterCount(), QStringLiteral("set by a screen reader"));
        QCOMPARE(m_text->text(), QStringLiteral("set by a screen reader"));
        editable->insertText(0, QStringLiteral("Text "));
        // After the insertion "set " lies at 5 to 9, so "Text by a screen reader" remains.
        editable->deleteText(5, 9);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("Text by a screen reader"));
        // One signal for each of the three calls, replace, insert and delete, so none of them is
        // reported as two edits.
        QCOMPARE(edited.size(), 3);
        // Replaces the value through the area, unlike the controller's own setText(), which
        // discards the undo steps.
        iface->setText(QAccessible::Value, QStringLiteral("value"));
        QCOMPARE(m_text->text(), QStringLiteral("value"));
        // An assistive technology's edit is the user's: it can be undone.
        QTest::keyClick(m_area.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_text->text(), QStringLiteral("Text by a screen reader"));
    }
};

// Supplies a main() with a QApplication, which widgets need. The generated file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestHomeTextArea)
#include "tst_home_textarea.moc"
