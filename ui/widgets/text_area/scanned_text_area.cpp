/*
 * Shows and edits a text as wrapped lines of one fixed height, laying out the lines near the view
 * at once and the rest in short timer slices. A change arrives in onControllerChanged(), which
 * moves the stored offsets, updates the line index and the layout cache, lets layoutViewport()
 * settle the scroll position and then marks the changed band for painting. The scroll position is
 * kept as a text anchor with a pixel distance, or as following the end, so line counts may change
 * beneath it. ensureGeometry() sets line height and wrap width, and has to run before lines are
 * turned into pixels.
 */
#include "ui/widgets/text_area/scanned_text_area.h"

#include "ui/l10n/l10n.h"
#include "ui/spelling/spell_checker.h"
#include "ui/theme/theme.h"
#include "ui/widgets/text_area/scanned_text_area_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace {

// Space between the text and the edges of the view.
constexpr int kMargin = 4;
// One slice of background layout; short enough that typing never waits on it.
constexpr int kSliceMs = 4;
// Characters around the caret an input method sees: context enough, never the whole text.
constexpr qsizetype kSurrounding = 256;

// The low limit wins when the limits cross, which happens with an empty index: bound(0, 5, -1)
// gives 0 rather than -1.
qsizetype bound(qsizetype low, qsizetype value, qsizetype high) {
    return qMax(low, qMin(value, high));
}

// The shortcut goes behind a tab in the action's text, which a menu shows as its shortcut column.
// The action itself gets no shortcut, so the key still reaches the widget as a key press. The
// result is empty when the platform wants no shortcuts in context menus.
QString accelerator(QKeySequence::StandardKey key) {
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
        return QString();
    }
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    return shortcut.isEmpty() ? QString() : QLatin1Char('\t') + shortcut;
}

} // namespace

// The index and the cache both hold a pointer to m_breaker, so a font or width set there counts
// for breaking and for drawing alike.
ScannedTextArea::ScannedTextArea(TextController* controller, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_controller(controller)
    , m_index(&m_breaker)
    , m_cache(&m_breaker)
    , m_control(controller, this) {
    ScannedTextAreaAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // With compression off, each key press comes as an event of its own instead of several being
    // merged into one.
    setAttribute(Qt::WA_KeyCompression, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Only the font is known this early. The width follows with the first ensureGeometry(), which
    // also sees m_fontSet still unset and lays out afresh.
    m_breaker.setFont(font());
    m_control.setClipboard(
        [] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasText() ? data->text() : QString();
        },
        [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    connect(&m_control, &TextEditControl::controllerChanged, this, &ScannedTextArea::onControllerChanged);
    connect(&m_control, &TextEditControl::navigated, this, &ScannedTextArea::ensureVisible);
    // The move goes through the scroll bar without raising m_programmaticScroll, so
    // scrollContentsBy() treats it as the user's own scrolling and updates the anchor and the
    // following state.
    connect(&m_control, &TextEditControl::pageScrolled, this, [this](qsizetype lines) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(lines) * m_lineHeight);
    });
    connect(&m_control, &TextEditControl::userEdited, this, &ScannedTextArea::userEdited);
    connect(&m_control, &TextEditControl::undoAvailable, this, &ScannedTextArea::undoAvailable);
    connect(&m_control, &TextEditControl::redoAvailable, this, &ScannedTextArea::redoAvailable);
    if (m_controller) {
        m_index.reset(m_controller->text());
        // Nothing has been drawn yet, so the damage of this first reset is thrown away. Left in
        // place, it would be mixed with that of the first real change.
        m_index.takeDamage();
        m_shownSelection = m_controller->selection();
        m_shownCaret = cursorPosition();
    }
    // After the edit control, so that the view's lines follow a change before its marks are redrawn.
    m_spellMarks = new SpellMarks(
        m_controller, &SpellChecker::instance(),
        [this]() -> std::pair<qsizetype, qsizetype> {
            if (!m_controller || m_index.lineCount() == 0) {
                return {0, 0};
            }
            // The range handed over is that of the lines in view, as text offsets: from the start
            // of the first to the end of the last.
            const auto [first, last] = visibleLines();
            const TextLineIndex::LineInfo end = m_index.line(qMin(last, m_index.lineCount() - 1));
            return {m_index.line(first).start, end.start + end.length};
        },
        this);
    connect(m_spellMarks, &SpellMarks::marksChanged, this, [this](qsizetype from, qsizetype to) {
        if (isVisible()) {
            // The range is cut to the present length, so the line lookup gets positions inside the
            // text.
            repaintPositions(qMin(from, textLength()), qMin(to, textLength()));
        }
    });
}

ScannedTextArea::~ScannedTextArea() = default;

QString ScannedTextArea::text() const {
    return m_controller ? m_controller->text() : QString();
}

qsizetype ScannedTextArea::textLength() const {
    return m_controller ? m_controller->length() : 0;
}

void ScannedTextArea::setPlaceholderText(const QString& text) {
    if (m_placeholder == text) {
        return;
    }
    m_placeholder = text;
    // The placeholder is drawn only over an empty text, so with text present there is nothing to
    // repaint.
    if (textLength() == 0) {
        viewport()->update();
    }
}

void ScannedTextArea::setReadOnly(bool readOnly) {
    if (isReadOnly() == readOnly) {
        return;
    }
    // Set before restartBlink(), which asks isReadOnly() to decide between running the blink timer
    // and stopping it.
    m_control.setReadOnly(readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    restartBlink();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The state in this event names which flags changed, not their new value, so it is true
        // for both directions.
        changed.readOnly = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// --- Caret, selection and editing: the control's -------------------------------------------------

qsizetype ScannedTextArea::cursorPosition() const {
    return m_control.cursorPosition();
}

qsizetype ScannedTextArea::anchorPosition() const {
    return m_control.anchorPosition();
}

bool ScannedTextArea::hasSelectedText() const {
    return m_control.hasSelectedText();
}

QString ScannedTextArea::selectedText() const {
    return m_control.selectedText();
}

void ScannedTextArea::setCursorPosition(qsizetype position, bool keepAnchor) {
    m_control.setCursorPosition(position, keepAnchor);
}

void ScannedTextArea::select(qsizetype anchor, qsizetype position) {
    m_control.select(anchor, position);
}

void ScannedTextArea::selectAll() {
    m_control.selectAll();
}

void ScannedTextArea::replaceRange(qsizetype start, qsizetype end, const QString& text) {
    m_control.replaceRange(start, end, text);
}

void ScannedTextArea::deleteSelectedText() {
    m_control.deleteSelectedText();
}

void ScannedTextArea::copy() {
    m_control.copy();
}

void ScannedTextArea::cut() {
    m_control.cut();
}

void ScannedTextArea::paste() {
    m_control.paste();
}

void ScannedTextArea::undo() {
    m_control.undo();
}

void ScannedTextArea::redo() {
    m_control.redo();
}

// --- Changes of the text -------------------------------------------------------------------------

void ScannedTextArea::onControllerChanged(const TextChange& change, bool userEdit, const QString& removed) {
    // An edit before the word shifts it. For a word at 20 to 25, replacing 3 units at 10 with 5
    // gives delta 2 and a word at 22 to 27. Inserting exactly at 20 also shifts it, while
    // inserting at 25 leaves it as it is.
    if ((change.removed > 0 || change.inserted > 0) && m_spoken.first >= 0) {
        if (change.start + change.removed <= m_spoken.first) {
            const qsizetype delta = change.inserted - change.removed;
            m_spoken = {m_spoken.first + delta, m_spoken.second + delta};
        } else if (change.start < m_spoken.second) {
            m_spoken = {-1, -1}; // the word itself was edited: nothing left to point at
        }
    }
    // Unlike the word, the sentence survives an edit inside it and stretches or shrinks. For a
    // sentence at 10 to 30, replacing 25 to 40 with 4 units gives delta -11, and the new end is
    // the larger of 29 and 19: the sentence becomes 10 to 29.
    if ((change.removed > 0 || change.inserted > 0) && m_sentence.first >= 0) {
        const qsizetype delta = change.inserted - change.removed;
        if (change.start + change.removed <= m_sentence.first) {
            m_sentence = {m_sentence.first + delta, m_sentence.second + delta};
        } else if (change.start <= m_sentence.first && change.start + change.removed >= m_sentence.second) {
            m_sentence = {-1, -1}; // all of it went
        } else if (change.start < m_sentence.second) {
            m_sentence = {qMin(m_sentence.first, change.start),
                          qMax(change.start + change.inserted, m_sentence.second + delta)};
        }
    }
    if (change.removed > 0 || change.inserted > 0) {
        const bool visible = isVisible();
        // Read before the index takes the change, because it is the old lines that match the
        // present scroll value. Whether the pixels can be moved is judged against this old top
        // further down.
        const qsizetype viewTop = m_index.line(visibleLines().first).start;
        {
            const QString current = text();
            m_index.applyChange(current, change);
            // Index and cache have to move together: the cache is keyed by the line starts the
            // index gives, and a lookup between the two steps would pair new starts with old
            // entries.
            m_cache.applyChange(change);
            const qsizetype delta = change.inserted - change.removed;
            // The anchor is kept on the same text. At 100, removing 90 to 110 takes the text it
            // stood on, so it falls back to 90; removing 10 to 20 moves it to 90 with its text. A
            // change that starts exactly at the anchor leaves it alone.
            if (change.start < m_anchorPos) {
                m_anchorPos =
                    change.start + change.removed <= m_anchorPos ? m_anchorPos + delta : change.start;
            }
            // A hidden view skips this work, as showEvent() lays out again. In view, at least 32
            // lines or two screens are laid out now, so the lines about to be painted are real
            // ones and their layouts are already in the cache.
            if (visible) {
                m_index.relayoutAfterChange(current, int(qMax<qsizetype>(32, 2 * visibleLineCount())),
                                            cacheSink());
            }
            // Sent once index and cache match the new text, so a screen reader that asks back from
            // within the notification gets lines that fit it.
            notifyAccessibleChange(change, userEdit, removed, current);
        }
        // Taken also when hidden, so old damage does not pile up and widen a later repaint.
        const TextLineIndex::Damage damage = m_index.takeDamage();
        if (visible) {
            // When everything that changed is at or below the top of the view, what stays
            // moves as a whole and can be scrolled instead of drawn again.
            const bool blit = change.start >= viewTop && (damage.isEmpty() || damage.from >= viewTop);
            layoutViewport(blit);
            // Comes after layoutViewport(), since lines are turned into view rows with the scroll
            // value that call may have changed.
            repaintDamage(damage);
            const qsizetype length = textLength();
            // The length before the change is worked back from the present one. Typing one unit
            // into an empty text gives 1 now and 1 - 1 + 0 = 0 before, so the two tests differ and
            // the whole view is updated.
            if (!m_placeholder.isEmpty() &&
                (length == 0) != (length - change.inserted + change.removed == 0)) {
                // The placeholder comes or goes: it is wrapped to the whole view, not to lines.
                viewport()->update();
            }
        }
    }
    // Runs for every notification, also one without a text change, because the controller may have
    // moved just the selection.
    selectionMaybeChanged();
    // Only the user's own edit brings the caret into view. Text that arrives from elsewhere leaves
    // the reader where they are, unless the view follows the end.
    if (userEdit) {
        ensureVisible(cursorPosition());
    }
}

// Picks the event by which of the two counts is zero. The caller has made sure that they are not
// both zero. The position and the counts are in UTF-16 code units of the new text.
void ScannedTextArea::notifyAccessibleChange(const TextChange& change, bool userEdit,
                                             const QString& removedText, const QString& current) {
    if (!QAccessible::isActive()) {
        return;
    }
    const QString inserted = current.mid(change.start, change.inserted);
    // The controller has already dropped removed text it was told to replace from outside: like
    // Qt's own text fields, report its length with spaces.
    const QString removed = userEdit ? removedText : QString(change.removed, u' ');
    const int position = int(change.start);
    if (change.removed == 0) {
        QAccessibleTextInsertEvent event(this, position, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (change.inserted == 0) {
        QAccessibleTextRemoveEvent event(this, position, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, position, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

// Compares the controller's state with what was last shown and does nothing when both are equal,
// so it can be called after any change. Otherwise it repaints the old and new places, remembers
// the new state and then tells accessibility and the input method.
void ScannedTextArea::selectionMaybeChanged() {
    if (!m_controller) {
        return;
    }
    const TextSelection selection = m_controller->selection();
    const qsizetype caret = cursorPosition();
    const bool selectionChanged = selection != m_shownSelection;
    if (!selectionChanged && caret == m_shownCaret) {
        return;
    }
    const qsizetype length = textLength();
    // The remembered offsets may lie past the end when the text has just become shorter.
    auto clampPos = [length](qsizetype p) { return bound(0, p, length); };
    if (isVisible()) {
        repaintPositions(clampPos(m_shownCaret), clampPos(m_shownCaret));
        repaintPositions(caret, caret);
        if (selectionChanged) {
            // The old and the new selection are both repainted in full: the first to take the
            // highlight off, the second to put it on. Collapsed ones are skipped, as the caret
            // lines are already covered.
            for (const TextSelection& s : {m_shownSelection, selection}) {
                if (s.isValid() && !s.isCollapsed()) {
                    repaintPositions(clampPos(s.start()), clampPos(s.end()));
                }
            }
        }
    }
    // Kept aside because m_shownSelection is overwritten here, while the event below still needs
    // to know whether text was selected before.
    const TextSelection before = m_shownSelection;
    m_shownSelection = selection;
    m_shownCaret = caret;
    restartBlink();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent cursorEvent(this, int(caret));
        QAccessible::updateAccessibility(&cursorEvent);
        // A caret that just moves sends the cursor event alone. The selection event follows when
        // text was or is selected, with -1 for both ends when the selection has gone.
        if (selectionChanged && ((before.isValid() && !before.isCollapsed()) ||
                                 (selection.isValid() && !selection.isCollapsed()))) {
            const bool has = selection.isValid() && !selection.isCollapsed();
            QAccessibleTextSelectionEvent selectionEvent(this, has ? int(selection.start()) : -1,
                                                         has ? int(selection.end()) : -1);
            QAccessible::updateAccessibility(&selectionEvent);
        }
    }
    if (hasFocus()) {
        // Makes the input method ask again for the caret's rectangle, the surrounding text and the
        // selection, which inputMethodQuery() answers from the new state.
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    }
}

// --- Layout and scrolling ------------------------------------------------------------------------

TextLineIndex::LineSink ScannedTextArea::cacheSink() {
    // Layouts the index makes to find line ends are passed on to the cache, so painting does not
    // shape the same lines a second time. store() takes the layout out of the line it is given.
    return [this](qsizetype start, LineBreaker::Line& line) { m_cache.store(start, line); };
}

// Brings line height, baseline and wrap width up to date with font, style and size. It is cheap to
// call when nothing changed, as it returns before the reset. A new font or width drops every
// cached layout and restarts the index, after which line numbers obtained earlier no longer hold.
void ScannedTextArea::ensureGeometry() {
    const QFontMetricsF metrics(font());
    // Line spacing changes only the distance between lines, never where they break: the extra
    // room is shared above and below the glyphs, so that a line stays in the middle of its band.
    const int natural = qMax(1, qCeil(metrics.lineSpacing()));
    const int lineHeight = qMax(1, qRound(natural * m_lineSpacing / 100.0));
    // With a natural height of 20 and spacing 150, the line becomes 30 high and the baseline moves
    // down by 5. The division is in whole numbers, so the baseline shifts by whole pixels and the
    // glyphs keep their place on the pixel grid.
    const qreal ascent = metrics.ascent() + (lineHeight - natural) / 2;
    const bool spacingChanged = lineHeight != m_lineHeight || ascent != m_ascent;
    m_lineHeight = lineHeight;
    m_ascent = ascent;
    // On the very first run m_fontSet is still false, and the font branch below computes the reach
    // instead.
    if (spacingChanged && m_fontSet) {
        m_inkReach = inkOverhang(font(), m_ascent, m_lineHeight);
        m_shownInk.clear();
        viewport()->update();
    }
    m_cursorWidth = qMax(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    // Room for the scroll bar is kept even while it is hidden, so that its coming
    // and going never changes where lines break.
    const bool transient = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar());
    const int bar = transient ? 0 : verticalScrollBar()->sizeHint().width();
    // A content width of 300 with a bar of 15 and a caret of 1 leaves 300 - 15 - 8 - 1 = 276. The
    // caret's own width is set aside so that it still fits behind a line that fills the width. The
    // floor of 8 keeps the width positive in a tiny widget.
    const qreal width = qMax(8, contentsRect().width() - bar - 2 * kMargin - m_cursorWidth);
    const bool fontChanged = !m_fontSet || m_layoutFont != font();
    if (!fontChanged && width == m_wrapWidth) {
        return;
    }
    if (fontChanged) {
        m_inkReach = inkOverhang(font(), m_ascent, m_lineHeight);
    }
    // For a new font the characters per line are estimated from its average width. When just the
    // width changes, the earlier estimate is scaled: 80 at a width of 400 becomes 60 at 300.
    if (fontChanged || m_wrapWidth <= 0) {
        m_breaker.setCharsPerLineHint(qMax<qsizetype>(8, qsizetype(width / metrics.averageCharWidth())));
    } else {
        m_breaker.setCharsPerLineHint(qsizetype(m_breaker.charsPerLineHint() * width / m_wrapWidth));
    }
    m_layoutFont = font();
    m_fontSet = true;
    m_breaker.setFont(font());
    m_breaker.setWidth(width);
    m_wrapWidth = width;
    // A line could keep its start and length under the new font or width, and the cache would then
    // return a layout shaped for the old one.
    m_cache.clear();
    m_index.reset(text());
    // The view is updated as a whole below, so the damage of the reset has nothing to add.
    m_index.takeDamage();
    // All of the view is drawn again, so no pixel is left of what reached out before.
    m_shownInk.clear();
    viewport()->update();
}

// One more than fits whole, for the line cut by the edge: a height of 100 with lines of 20 gives
// 6.
qsizetype ScannedTextArea::visibleLineCount() const {
    return qMax(1, viewport()->height() / qMax(1, m_lineHeight) + 1);
}

// Turns the scroll value into line numbers, both ends included and lines partly in view counted.
// With scroll 50, a view of 100 and lines of 20, the first is (50 - 4) / 20 = 2 and the last is
// (150 - 4) / 20 = 7. Both are held to the lines that exist.
std::pair<qsizetype, qsizetype> ScannedTextArea::visibleLines() const {
    const qsizetype count = m_index.lineCount();
    const int scroll = verticalScrollBar()->value();
    const qsizetype first = bound(0, (scroll - kMargin) / m_lineHeight, count - 1);
    const qsizetype last = bound(first, (scroll + viewport()->height() - kMargin) / m_lineHeight, count - 1);
    return {first, last};
}

// Worked out in 64 bits, since line number times height can pass the range of int. The cap at half
// that range leaves callers room to add heights without overflow, and it matches the cap of the
// scroll range.
int ScannedTextArea::lineTop(qsizetype line) const {
    return int(qMin<qint64>(INT_MAX / 2, kMargin + qint64(line) * m_lineHeight));
}

void ScannedTextArea::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const qint64 height = qint64(m_index.lineCount()) * m_lineHeight + 2 * kMargin;
    const int maximum = int(std::clamp<qint64>(0, height - viewport()->height(), INT_MAX / 2));
    // Setting the range can move the value and so call scrollContentsBy(). The counter tells it
    // that this is not the user scrolling, and with m_blitScroll off it repaints the view instead
    // of moving pixels.
    ++m_programmaticScroll;
    m_blitScroll = false;
    bar->setRange(0, maximum);
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(m_lineHeight);
    --m_programmaticScroll;
}

// Puts the view back to where it belongs after lines or range have changed: at the end when
// following, otherwise where the anchor's line stands as far from the top as it was remembered.
// The range has to be up to date first, as the target is cut to it.
void ScannedTextArea::restoreScrollTarget(bool blit) {
    QScrollBar* bar = verticalScrollBar();
    int target = bar->maximum();
    if (!m_following) {
        const qsizetype line = m_index.lineForPosition(qMin(m_anchorPos, textLength()));
        // With the anchor's line top at 404 and a distance of 7, the scroll value is 411, whatever
        // number the line has by now.
        target = qBound(0, lineTop(line) + m_anchorDy, bar->maximum());
    }
    if (target != bar->value()) {
        ++m_programmaticScroll;
        // Pixels are moved only when following the end, and only if the caller vouches that the
        // rows above the change still look the same.
        m_blitScroll = blit && m_following;
        bar->setValue(target);
        --m_programmaticScroll;
    }
    // The anchor is kept current while following too, so that it is right at the moment following
    // stops.
    if (m_following) {
        rememberAnchor();
    } else if (bar->value() >= bar->maximum()) {
        // The end is in view again (the text shrank or was cleared): follow it.
        setFollowing(true);
        rememberAnchor();
    }
}

// The inverse of restoreScrollTarget(): it stores the start of the top line and how far the scroll
// value lies past that line's top. At scroll 0 the first line's top is 4, so the distance is -4,
// and 4 - 4 gives 0 again.
void ScannedTextArea::rememberAnchor() {
    const int scroll = verticalScrollBar()->value();
    const qsizetype line = bound(0, (scroll - kMargin) / m_lineHeight, m_index.lineCount() - 1);
    m_anchorPos = m_index.line(line).start;
    m_anchorDy = scroll - lineTop(line);
}

// The signal goes out on a real change only, so callers may set the same state repeatedly.
void ScannedTextArea::setFollowing(bool following) {
    if (m_following == following) {
        return;
    }
    m_following = following;
    Q_EMIT followingEndChanged(following);
}

// The one place that brings geometry, scroll range, scroll position and the lines in view into
// agreement. Call it after anything that changes the size, the font or the number of lines; it
// also starts the background layout when lines are still estimates.
void ScannedTextArea::layoutViewport(bool blit) {
    if (!m_controller) {
        return;
    }
    ensureGeometry();
    bool realized = false;
    // Laying out an estimated line can change the number of lines, which changes the range and the
    // target, which can bring other estimated lines into view. The loop ends as soon as a pass
    // finds nothing left to lay out, and after four passes at the latest. Moving pixels is allowed
    // in the first pass only, since later ones start from changed lines.
    for (int pass = 0; pass < 4; ++pass) {
        updateScrollRange();
        restoreScrollTarget(blit && pass == 0);
        const auto [first, last] = visibleLines();
        m_index.realize(text(), first, last, cacheSink());
        if (m_index.takeDamage().isEmpty()) {
            break;
        }
        realized = true;
    }
    // Lines may have changed in the last pass as well, so range and position are set once more and
    // the whole view is drawn again.
    if (realized) {
        updateScrollRange();
        restoreScrollTarget(false);
        viewport()->update();
    }
    scheduleBackgroundLayout();
}

void ScannedTextArea::scheduleBackgroundLayout() {
    if (isVisible() && m_index.hasPendingWork() && !m_layoutTimer.isActive()) {
        // An interval of zero fires whenever the event loop has nothing else waiting, so input and
        // painting get their turn between slices.
        m_layoutTimer.start(0, this);
    }
}

bool ScannedTextArea::isLayoutPending() const {
    return m_index.hasPendingWork();
}

// Does in one go what the timer does in slices, and blocks until every line is laid out. No sink
// is passed, so the layouts of lines off screen do not push those in view out of the cache.
void ScannedTextArea::finishLayout() {
    ensureGeometry();
    while (m_index.layoutStep(text(), QDeadlineTimer(QDeadlineTimer::Forever), {})) {
    }
    m_layoutTimer.stop();
    if (!m_index.takeDamage().isEmpty()) {
        layoutViewport();
        viewport()->update();
    }
}

// When lines after the damage moved, everything from its first line to the bottom of the view is
// repainted, and the last line is of no interest. Otherwise it is just the lines between the two
// ends.
void ScannedTextArea::repaintDamage(const TextLineIndex::Damage& damage) {
    if (damage.isEmpty()) {
        return;
    }
    const qsizetype length = textLength();
    const qsizetype first = m_index.lineForPosition(qMin(damage.from, length));
    const qsizetype last = damage.moved ? first : m_index.lineForPosition(qMin(damage.to, length));
    repaintLines(first, last, damage.moved);
}

// Takes the two positions in either order. Equal positions repaint the one line that holds them.
void ScannedTextArea::repaintPositions(qsizetype from, qsizetype to) {
    repaintLines(m_index.lineForPosition(qMin(from, to)), m_index.lineForPosition(qMax(from, to)));
}

// Marks a full-width band that covers the boxes of the lines and also the ink reaching out of
// them. Only lines near the view are measured, so the cost does not grow with the range:
// repainting a sentence of a thousand lines looks at about a screenful.
void ScannedTextArea::repaintLines(qsizetype first, qsizetype last, bool toEnd) {
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    int top = lineTop(first) - scroll;
    int bottom = toEnd ? height : lineTop(last) + m_lineHeight - scroll;
    // What was drawn there before and what is drawn there now can reach out of the boxes,
    // as far as the lines near the view reach. Lines that no longer exist (the text
    // shrank) may have left pixels too.
    const qsizetype near = qMax<qsizetype>(first, (scroll - kMargin - m_inkReach.below) / m_lineHeight - 1);
    // The whole-number division rounds toward zero, and the extra line makes up for what it cuts
    // off at the edge.
    qsizetype far = (scroll + height - kMargin + m_inkReach.above) / m_lineHeight + 1;
    if (!toEnd) {
        far = qMin(far, last);
    }
    const qsizetype count = m_index.lineCount();
    // First the ink the lines have now is added to the band, then the ink they were last painted
    // with. The second loop is not held to the line count, so lines that have since disappeared
    // are covered too.
    const auto shown = m_shownInk.lower_bound(near);
    for (qsizetype line = near; line <= qMin(far, count - 1); ++line) {
        const QRect band = inkBand(line, inkOfLine(line));
        top = qMin(top, band.top());
        // QRect::bottom() is the last row inside the rectangle, while the bottom used here is the
        // first row outside it.
        bottom = qMax(bottom, band.bottom() + 1);
    }
    for (auto it = shown; it != m_shownInk.end() && it->first <= far; ++it) {
        const QRect band = inkBand(it->first, it->second);
        top = qMin(top, band.top());
        bottom = qMax(bottom, band.bottom() + 1);
    }
    // The band can reach far beyond the view for long ranges. What is left after cutting may be
    // empty, and then no paint is asked for.
    const QRect rect = QRect(0, top, viewport()->width(), bottom - top).intersected(viewport()->rect());
    if (!rect.isEmpty()) {
        viewport()->update(rect);
    }
}

// Measures how far a line reaches out as it would be drawn now, and widens m_inkReach by what it
// finds. That reach only grows here and starts over in ensureGeometry(), which lets paintEvent()
// rely on it to find the lines whose ink may touch an area.
InkOverhang ScannedTextArea::inkOfLine(qsizetype lineNumber) {
    const TextLineIndex::LineInfo info = m_index.line(lineNumber);
    const qsizetype caret = cursorPosition();
    const bool caretHere = m_index.lineForPosition(caret) == lineNumber;
    const QString current = text();
    LineInk ink;
    // The line being composed is drawn from a layout of its own that is not in the cache, so it is
    // measured from such a layout as well.
    if (caretHere && !m_control.preeditText().isEmpty()) {
        ink = lineInk(composingLayout(current, info, caret)->lineAt(0), m_ascent, m_lineHeight);
    } else {
        ink = m_cache.ink(current, info, m_ascent, m_lineHeight);
    }
    // The line's height is filled where the caret may show, and under a selection or the
    // word being read (a selected line break included).
    const qsizetype end = info.start + info.length;
    const TextSelection selection = m_controller ? m_controller->selection() : TextSelection();
    const bool filled = (caretHere && hasFocus() && !isReadOnly()) ||
                        (m_spoken.first >= 0 && m_spoken.first < end && m_spoken.second > info.start) ||
                        (m_sentence.first >= 0 && m_sentence.first < end && m_sentence.second > info.start) ||
                        (selection.isValid() && !selection.isCollapsed() && selection.start() <= end &&
                         selection.end() > info.start);
    // The larger value counts on each side: glyphs reaching 2 above and a height reaching 3 below
    // give 2 and 3.
    const InkOverhang result = filled ? ink.glyphs.united(ink.height) : ink.glyphs;
    // A line in a font not met before: lines of that font may reach this far too.
    m_inkReach = m_inkReach.united(result).united(ink.fonts);
    return result;
}

// In view coordinates and across the full width. A line at row 40 with height 20, reaching 2 above
// and 1 below, gives the rows 38 to 60. Empty ink gives the bare box.
QRect ScannedTextArea::inkBand(qsizetype lineNumber, InkOverhang ink) const {
    const int top = lineTop(lineNumber) - verticalScrollBar()->value();
    return QRect(0, top - ink.above, viewport()->width(), m_lineHeight + ink.above + ink.below);
}

// Keeps the record of what each line has left on screen, which repaintLines() needs to erase it
// later. It has to run after the lines were drawn, with the region that the paint really covered.
void ScannedTextArea::noteShownInk(const QRegion& painted,
                                   const std::vector<std::pair<qsizetype, InkOverhang>>& drawn) {
    const QRect view = viewport()->rect();
    const QRect area = painted.boundingRect();
    // A line whose pixels the paint erased all of keeps only what it drew again; one it
    // erased in part keeps what is left as well. Lines out of the view have left nothing.
    std::erase_if(m_shownInk, [&](const auto& item) {
        const QRect band = inkBand(item.first, item.second).intersected(view);
        // The test against the bounding rectangle is the cheap one and spares most lines the
        // subtraction of regions.
        return band.isEmpty() || (band.intersects(area) && QRegion(band).subtracted(painted).isEmpty());
    });
    for (const auto& [line, ink] : drawn) {
        const auto [at, added] = m_shownInk.try_emplace(line, ink);
        if (!added) {
            // The old entry was only partly erased, so its remaining pixels count along with the
            // new ones.
            at->second = at->second.united(ink);
        }
    }
}

// Called for each change of the scroll bar value, whoever caused it. The user's scrolling sets a
// new anchor and following state. One made by this class, with m_programmaticScroll raised, merely
// moves or redraws the pixels, since the anchor was the reason for it.
void ScannedTextArea::scrollContentsBy(int dx, int dy) {
    // The check is queued so that it sees the view once the scroll is finished. Scrolling back to
    // the word therefore turns following it on again.
    if (m_programmaticScroll == 0 && !m_revealingSpoken && m_spoken.first >= 0) {
        // Scrolled away from the word being read, the reader stays where the user went.
        QMetaObject::invokeMethod(
            this, [this] { m_followSpoken = m_spoken.first < 0 || isSpokenWordInView(); },
            Qt::QueuedConnection);
    }
    if (m_programmaticScroll == 0) {
        // The user scrolled: the text now at the top stays there, and following depends on the end being in
        // view.
        rememberAnchor();
        setFollowing(verticalScrollBar()->value() >= verticalScrollBar()->maximum());
        // The pixels are moved before layoutViewport(), which may scroll further or ask for a full
        // update when lines coming into view turn out to be estimates.
        viewport()->scroll(dx, dy);
        layoutViewport();
        return;
    }
    if (m_blitScroll) {
        viewport()->scroll(dx, dy);
    } else {
        viewport()->update();
    }
}

// Following has to be set first, because layoutViewport() then takes the end of the range as its
// target.
void ScannedTextArea::scrollToEnd() {
    setFollowing(true);
    layoutViewport();
}

// Scrolls by as little as needed, and does nothing while hidden. For a line at 504 with height 20
// in a view of 300 at scroll 0, the target is 504 + 20 + 4 - 300 = 228, which puts the line at the
// bottom with the margin below it.
void ScannedTextArea::ensureVisible(qsizetype position) {
    if (!isVisible()) {
        return;
    }
    ensureGeometry();
    const qsizetype line = m_index.lineForPosition(bound(0, position, textLength()));
    QScrollBar* bar = verticalScrollBar();
    const int top = lineTop(line);
    const int scroll = bar->value();
    const int height = viewport()->height();
    int target = scroll;
    if (top - kMargin < scroll) {
        target = line == 0 ? 0 : top - kMargin;
    } else if (top + m_lineHeight + kMargin > scroll + height) {
        target = top + m_lineHeight + kMargin - height;
    }
    if (target != scroll) {
        bar->setValue(target); // as if the user scrolled there
    }
    // Also checked when no scroll was needed: a caret moved while the end is already in view makes
    // the view follow the end again.
    if (bar->value() >= bar->maximum()) {
        setFollowing(true);
    }
}

// Marks the word being read, given as offsets that are cut to the text. The old word's lines are
// repainted to remove its mark, then the view is moved if the reader has not scrolled away, and
// the new word's lines are repainted last.
void ScannedTextArea::setSpokenWord(qsizetype start, qsizetype end) {
    start = bound(0, start, textLength());
    end = bound(start, end, textLength());
    const auto before = m_spoken;
    if (before.first < 0) {
        m_followSpoken = true; // a reading starts in view
    }
    m_spoken = {start, end};
    if (m_readingLine &&
        (before.first < 0 || m_index.lineForPosition(before.first) != m_index.lineForPosition(start))) {
        viewport()->update(); // the reading line moved: every line changes its shade, once a line
    } else if (before.first >= 0) {
        repaintPositions(before.first, before.second);
    }
    if (m_followSpoken) {
        // While the flag is set, scrollContentsBy() does not take the scroll for the user leaving
        // the word, and so does not queue its check.
        m_revealingSpoken = true;
        revealSpokenWord();
        m_revealingSpoken = false;
    }
    // After the reveal, because the rows of these lines depend on the scroll value.
    repaintPositions(start, end);
}

void ScannedTextArea::setSpokenSentence(qsizetype start, qsizetype end) {
    start = bound(0, start, textLength());
    end = bound(start, end, textLength());
    const auto before = m_sentence;
    // Compared after cutting to the text, so repeated calls with the same sentence cost no
    // repaint.
    if (before == std::make_pair(start, end)) {
        return;
    }
    m_sentence = {start, end};
    // Only what is on screen is painted again, however long the sentences are.
    if (before.first >= 0) {
        repaintPositions(before.first, before.second);
    }
    repaintPositions(start, end);
}

void ScannedTextArea::clearSpokenSentence() {
    if (m_sentence.first >= 0) {
        const auto before = m_sentence;
        // Cleared before the repaint, so the line is measured without the mark. The rows the mark
        // had filled outside the box still get erased, as m_shownInk remembers them.
        m_sentence = {-1, -1};
        repaintPositions(before.first, before.second);
    }
}

void ScannedTextArea::clearSpokenWord() {
    if (m_spoken.first >= 0) {
        const auto before = m_spoken;
        // Reset to -1 before repainting. The next setSpokenWord() then counts as a new reading and
        // follows the word again, even if the user had scrolled away during this one.
        m_spoken = {-1, -1};
        repaintPositions(before.first, before.second);
        if (m_readingLine) {
            viewport()->update(); // the dimmed lines come back
        }
    }
}

// The limits keep the line between half and four times its natural height: 20 pixels become at
// least 10 and at most 80.
void ScannedTextArea::setLineSpacing(int percent) {
    percent = qBound(50, percent, 400);
    if (percent == m_lineSpacing) {
        return;
    }
    m_lineSpacing = percent; // read by the next ensureGeometry(), which the relayout runs
    relayoutKeepingCaret();
}

void ScannedTextArea::setReadingLine(bool on) {
    if (on == m_readingLine) {
        return;
    }
    m_readingLine = on;
    // Without a word being read no line is dimmed, so switching the mode changes nothing on
    // screen.
    if (m_spoken.first >= 0) {
        viewport()->update();
    }
}

// Lays out again after a change of font or spacing while the caret's line keeps its place in the
// view. It has to be called before any other ensureGeometry(), as it first measures that place
// with the line height still on screen.
void ScannedTextArea::relayoutKeepingCaret() {
    if (!m_controller || !m_fontSet) {
        viewport()->update(); // never laid out yet: done when first shown
        return;
    }
    if (!isVisible()) {
        // Changed from another page (the settings page covers this one): done when shown again,
        // from where the caret's line stood when it was last seen.
        m_relayoutOnShow = true;
        return;
    }
    const qsizetype caret = cursorPosition();
    if (m_following && caret >= textLength()) {
        layoutViewport(); // the end stays in view, and the caret with it
        return;
    }
    // Where the caret's line stands in the view, with the geometry it was drawn with; a line out
    // of view is brought a third of the way down.
    const int height = viewport()->height();
    const int top = lineTop(m_index.lineForPosition(caret)) - verticalScrollBar()->value();
    // In a view 300 high, a caret line that is not wholly visible gets an offset of 100.
    int offset = top >= 0 && top + m_lineHeight <= height ? top : height / 3;
    ensureGeometry(); // the new font or spacing: lines not on screen become estimates
    // The line height may have grown, so the offset is cut again to keep the whole line inside the
    // view.
    offset = qBound(0, offset, qMax(0, height - m_lineHeight));
    // The caret is the anchor while the rest is laid out in the background: its line stays put.
    setFollowing(false);
    m_anchorPos = caret;
    // The distance is scroll value minus line top. An offset of 100 gives -100, so a line with its
    // top at 504 is restored at scroll 404 and appears 100 pixels down. Following was switched off
    // above, or the end would be the target instead of this anchor.
    m_anchorDy = -offset;
    layoutViewport();
}

// Turns the page rather than creeping: a word leaving the view brings its line
// to the top with one line of what was read before it, so the reader sees a
// whole screen ahead and the view moves once a screen, not once a line.
void ScannedTextArea::revealSpokenWord() {
    if (!isVisible()) {
        return;
    }
    ensureGeometry();
    const qsizetype first = m_index.lineForPosition(m_spoken.first);
    const qsizetype last = m_index.lineForPosition(m_spoken.second);
    QScrollBar* bar = verticalScrollBar();
    const int scroll = bar->value();
    const int top = lineTop(first);
    const int bottom = lineTop(last) + m_lineHeight;
    // Nothing moves while the whole word, margins included, is in view. The end offset is looked
    // up as well, since a word can be broken across two lines.
    if (top - kMargin >= scroll && bottom + kMargin <= scroll + viewport()->height()) {
        return;
    }
    // For a line at 504 with height 20 the value is 504 - 20 - 4 = 480. The line before it has its
    // top at 484 and is therefore wholly visible, a margin below the edge.
    bar->setValue(first == 0 ? 0 : top - m_lineHeight - kMargin); // as if the user scrolled there
    if (bar->value() >= bar->maximum()) {
        setFollowing(true);
    }
}

// Judged by the line that holds the start of the word, and a line partly in view is enough.
bool ScannedTextArea::isSpokenWordInView() const {
    if (m_spoken.first < 0) {
        return false;
    }
    const auto [first, last] = visibleLines();
    const qsizetype line = m_index.lineForPosition(m_spoken.first);
    return line >= first && line <= last;
}

QTextLayout* ScannedTextArea::layoutFor(const TextLineIndex::LineInfo& line) const {
    // The layout belongs to the cache. Another lookup may push it out and an edit may drop it, so
    // use it at once and do not keep the pointer.
    return m_cache.layout(text(), line);
}

qsizetype ScannedTextArea::lineCount() const {
    return m_index.lineCount();
}

std::pair<qsizetype, qsizetype> ScannedTextArea::lineRange(qsizetype line) const {
    const TextLineIndex::LineInfo info = m_index.line(line);
    return {info.start, info.length};
}

qsizetype ScannedTextArea::lineForPosition(qsizetype position) const {
    return m_index.lineForPosition(bound(0, position, textLength()));
}

qreal ScannedTextArea::lineNaturalWidth(qsizetype line) const {
    // The width of the text itself, not the wrap width. It shapes the line if the cache has no
    // layout for it.
    return layoutFor(m_index.line(line))->lineAt(0).naturalTextWidth();
}

// --- Painting ------------------------------------------------------------------------------------

bool ScannedTextArea::event(QEvent* event) {
    switch (event->type()) {
    // Accepting the override makes Qt deliver the key as a normal key press, where an application
    // shortcut on the same keys would otherwise take it.
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_control.isEditingShortcut(key) || isTextSizeKey(key)) {
            key->accept();
            return true;
        }
        break;
    }
    // This paint is for the widget itself, with the frame. The text is painted on the viewport in
    // paintEvent(). Returning true keeps the base class from drawing its own frame over the one
    // drawn here.
    case QEvent::Paint:
        // The frame of a text field: the style draws focus on it (and a style sheet its border).
        if (frameShape() != QFrame::NoFrame) {
            QPainter painter(this);
            QStyleOptionFrame option;
            initStyleOption(&option);
            option.rect = rect();
            if (hasFocus()) {
                option.state |= QStyle::State_HasFocus;
            }
            if (isReadOnly()) {
                option.state |= QStyle::State_ReadOnly;
            }
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
            return true;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

// Works in four steps: find the lines whose ink can touch the area, make sure they are laid out,
// draw those that do touch it, and record what they left on screen. Scrolling from here is
// avoided, since it would ask for another paint in the middle of this one.
void ScannedTextArea::paintEvent(QPaintEvent* event) {
    if (!m_controller) {
        return;
    }
    ensureGeometry();
    const QString current = text();
    const int scroll = verticalScrollBar()->value();
    const QRegion& painted = event->region();
    const QRect area = event->rect();
    const qsizetype count = m_index.lineCount();
    // Every line whose ink reaches into the area is drawn again, also the neighbours of a
    // line that was repainted: the area's background has just erased their accents and
    // descenders. Those are among the lines that the furthest reaching ink can come from.
    const qsizetype first =
        bound(0, (area.top() - m_inkReach.below + scroll - kMargin) / m_lineHeight, count - 1);
    const qsizetype last =
        bound(first, (area.bottom() + m_inkReach.above + scroll - kMargin) / m_lineHeight, count - 1);
    // Lines on screen are laid out before they are drawn (normally done already).
    m_index.realize(current, first, last, cacheSink());
    // Lines changed while getting ready to paint, so range and position need an update. It is
    // queued to run after this paint has ended.
    if (!m_index.takeDamage().isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { layoutViewport(); }, Qt::QueuedConnection);
    }

    QPainter painter(viewport());
    // Text being composed is not part of the controller's text yet, so it is asked for separately:
    // the placeholder has to go as soon as composing starts.
    if (current.isEmpty() && m_control.preeditText().isEmpty() && !m_placeholder.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const QRect box = viewport()->rect().adjusted(kMargin, kMargin - scroll, -kMargin, 0);
        painter.drawText(box,
                         int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignTop)) |
                             Qt::TextWordWrap,
                         m_placeholder);
    }
    const TextSelection selection = m_controller->selection();
    const qsizetype caret = cursorPosition();
    std::vector<std::pair<qsizetype, InkOverhang>> drawn;
    // The count is read again, because realize() above may have replaced estimated lines with
    // fewer real ones.
    for (qsizetype line = first; line <= qMin(last, m_index.lineCount() - 1); ++line) {
        // A line outside the area has not changed since it was drawn (every change repaints
        // its line), so what it reached out with then, it reaches out with now.
        const bool inArea = painted.intersects(inkBand(line, {}));
        const auto shown = m_shownInk.find(line);
        const InkOverhang ink = inArea || shown == m_shownInk.end() ? inkOfLine(line) : shown->second;
        // A line whose box lies outside the area is still drawn when its ink touches it, for the
        // background fill has removed that part of its pixels.
        if (inArea || painted.intersects(inkBand(line, ink))) {
            drawLine(painter, line, current, selection, caret, scroll);
            drawn.emplace_back(line, ink);
        }
    }
    noteShownInk(painted, drawn);
}

// Draws one line from back to front: the fill for a selected line break, the text with its marks,
// the spelling waves and the caret. Formats are listed as sentence, word, selection, so a later
// one covers an earlier one where they overlap.
void ScannedTextArea::drawLine(QPainter& painter, qsizetype lineNumber, const QString& current,
                               const TextSelection& selection, qsizetype caret, int scroll) {
    const TextLineIndex::LineInfo info = m_index.line(lineNumber);
    const bool caretHere = m_index.lineForPosition(caret) == lineNumber;
    const QString& preedit = m_control.preeditText();
    std::unique_ptr<QTextLayout> composing;
    QTextLayout* layout = nullptr;
    if (caretHere && !preedit.isEmpty()) {
        composing = composingLayout(current, info, caret);
        layout = composing.get();
    } else {
        layout = layoutFor(info);
    }
    const QTextLine line = layout->lineAt(0);
    const qreal top = lineTop(lineNumber) - scroll;
    // A layout is drawn from the top of its own line, so the origin is shifted until its baseline
    // lies at m_ascent. With m_ascent 15 and a line whose fallback font has ascent 18, drawing
    // starts 3 pixels above the box, and the baselines of all lines stay evenly spaced.
    const QPointF origin(kMargin, top + m_ascent - line.ascent());

    QList<QTextLayout::FormatRange> selections;
    const QPalette& pal = palette();
    if (m_sentence.first >= 0 && m_sentence.first < info.start + info.length &&
        m_sentence.second > info.start) {
        // Lighter than the word: a tint of the word's colour over the page.
        const ColorScheme& colors = Theme::colors();
        QColor shade = colors.primaryContainer;
        shade.setAlphaF(0.55f);
        QTextCharFormat format;
        format.setBackground(shade);
        // The range is cut to the line and made relative to its start. A sentence at 90 to 130 on
        // a line holding 100 to 120 becomes start 0 and length 20.
        const qsizetype from = qMax(m_sentence.first, info.start);
        const qsizetype to = qMin(m_sentence.second, info.start + info.length);
        selections.append({int(from - info.start), int(to - from), format});
    }
    const bool spokenHere =
        m_spoken.first >= 0 && m_spoken.first < info.start + info.length && m_spoken.second > info.start;
    // The reading line: while a word is read, the other lines step back so the eye keeps its place.
    const bool dimmed = m_readingLine && m_spoken.first >= 0 && !spokenHere &&
                        m_index.lineForPosition(m_spoken.first) != lineNumber;
    // The painter is shared by all lines of a paint, and this method has an early return below, so
    // the opacity is put back by the guard on every way out.
    const QScopeGuard restoreOpacity(
        [&painter, opacity = painter.opacity()] { painter.setOpacity(opacity); });
    if (dimmed) {
        painter.setOpacity(0.3);
    }
    if (spokenHere) {
        // Under the selection, which is drawn over it: the user's own marks come first.
        const ColorScheme& colors = Theme::colors();
        QTextCharFormat format;
        format.setBackground(colors.primaryContainer);
        format.setForeground(colors.onPrimaryContainer);
        const qsizetype from = qMax(m_spoken.first, info.start);
        const qsizetype to = qMin(m_spoken.second, info.start + info.length);
        selections.append({int(from - info.start), int(to - from), format});
    }
    // Not shown while composing: the caret's layout then holds extra characters that offsets into
    // the text do not count.
    if (selection.isValid() && !selection.isCollapsed() && preedit.isEmpty()) {
        QTextCharFormat format;
        format.setBackground(pal.brush(QPalette::Highlight));
        format.setForeground(pal.brush(QPalette::HighlightedText));
        const qsizetype from = qMax(selection.start(), info.start);
        const qsizetype to = qMin(selection.end(), info.start + info.length);
        if (from < to) {
            selections.append({int(from - info.start), int(to - from), format});
        }
        // The break sits at paragraphEnd, so it is selected when the selection starts at or before
        // it and ends after it. With the paragraph ending at 12, a selection of 5 to 13 includes
        // the break and one of 5 to 12 does not.
        if (info.lastInParagraph && selection.start() <= info.paragraphEnd &&
            selection.end() > info.paragraphEnd) {
            // The selected line break, shown as a selected space after the line.
            const qreal width = QFontMetricsF(font()).horizontalAdvance(u' ');
            const qreal x = line.cursorToX(int(info.length));
            // In a right-to-left paragraph the end of the line is on the left, so the space
            // extends to the left from there.
            const qreal left = info.direction == Qt::RightToLeft ? x - width : x;
            painter.fillRect(QRectF(origin.x() + left, top, width, m_lineHeight),
                             pal.brush(QPalette::Highlight));
        }
    }
    // This pen colours the text that no format gives a colour of its own.
    painter.setPen(pal.color(QPalette::Text));
    layout->draw(&painter, origin, selections);
    // On the line being composed the marks are left out, since the composed text shifts everything
    // behind the caret away from the offsets the marks use.
    if (preedit.isEmpty() || !caretHere) {
        drawSpellingWaves(painter, info, line, origin);
    }
    if (caretHere && hasFocus() && !isReadOnly() && m_caretOn) {
        int position = int(caret - info.start);
        if (!preedit.isEmpty()) {
            if (!m_control.isPreeditCursorVisible()) {
                return;
            }
            // The composed text stands in the layout at the caret's place, and the input method's
            // own cursor is counted from its beginning.
            position += m_control.preeditCursor();
        }
        painter.setPen(pal.color(QPalette::Text));
        layout->drawCursor(&painter, origin, position, m_cursorWidth);
    }
}

void ScannedTextArea::drawSpellingWaves(QPainter& painter, const TextLineIndex::LineInfo& info,
                                        const QTextLine& line, const QPointF& origin) {
    // Only the words that touch this line are asked for. A word broken across lines is met once on
    // each, and its part is cut out below.
    const QList<SpellWords::Span> marks = m_spellMarks->marksIn(info.start, info.start + info.length);
    if (marks.isEmpty()) {
        return;
    }
    // Drawn here rather than as a format of the layout: a format range makes the layout draw the
    // line once more for each range, which a line full of misread words would pay on every frame.
    // The wave stays inside the line's descent, so it never reaches out of the line's box.
    const qreal amplitude = 1.0;
    const qreal period = 4.0;
    // The bound keeps the full swing between baseline and descent. With a descent of 6 it gives 3,
    // so the wave runs from 2 to 4 pixels below the baseline.
    const qreal middle =
        origin.y() + line.ascent() + qBound(amplitude, line.descent() / 2, line.descent() - amplitude);
    QPen pen(Theme::colors().error, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    for (const SpellWords::Span& mark : marks) {
        const qsizetype from = qMax(mark.start, info.start);
        const qsizetype to = qMin(mark.end(), info.start + info.length);
        const qreal a = line.cursorToX(int(from - info.start));
        const qreal b = line.cursorToX(int(to - info.start));
        // In right-to-left text the end of a word has the smaller x, so the two are put in order
        // before drawing from left to right.
        const qreal left = origin.x() + qMin(a, b);
        const qreal right = origin.x() + qMax(a, b);
        QPolygonF wave;
        int step = 0;
        // A point every 2 pixels, alternately below and above the middle. A word 5 pixels wide
        // gets points at 0, 2 and 4, and the last one is added at 5 so that the wave ends exactly
        // with the word.
        for (qreal x = left; x < right; x += period / 2, ++step) {
            wave.append(QPointF(x, middle + (step % 2 == 0 ? amplitude : -amplitude)));
        }
        wave.append(QPointF(right, middle + (step % 2 == 0 ? amplitude : -amplitude)));
        painter.drawPolyline(wave);
    }
    painter.restore();
}

// Starts from a layout of exactly the line's characters, puts the composed text in at the caret
// and then lays out again, because the first pass did not know about it. The caller owns the
// result, which suits a text that changes with each composing step. The caret has to be on the
// line described by info.
std::unique_ptr<QTextLayout> ScannedTextArea::composingLayout(const QString& current,
                                                              const TextLineIndex::LineInfo& info,
                                                              qsizetype caret) const {
    // The composition is shown inside the caret's line, which grows for it.
    std::unique_ptr<QTextLayout> composing =
        m_breaker.exactLayout(current, info.start, info.length, info.direction);
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& a : m_control.preeditAttributes()) {
        if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid()) {
                // The input method counts from the start of the composed text, the layout from the
                // start of the line. With the line at 100 and the caret at 105, an attribute
                // starting at 2 is placed at 7.
                formats.append({int(caret - info.start) + a.start, a.length, format});
            }
        }
    }
    composing->setPreeditArea(int(caret - info.start), m_control.preeditText());
    composing->setFormats(formats);
    composing->beginLayout();
    QTextLine line = composing->createLine();
    // exactLayout() has switched wrapping off, so the line stays a single one even when the
    // composition makes it wider than this.
    line.setLineWidth(m_wrapWidth);
    composing->endLayout();
    return composing;
}

// Shows the caret at once, so it does not vanish while the user types or moves it, and then starts
// a new blink phase. The flash time covers on and off together: 1000 gives a timer of 500
// milliseconds. A time below 2 means a caret that stays on.
void ScannedTextArea::restartBlink() {
    m_caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && !isReadOnly() && flash >= 2) {
        m_blinkTimer.start(flash / 2, this);
    } else {
        m_blinkTimer.stop();
    }
}

void ScannedTextArea::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
        const qsizetype caret = cursorPosition();
        // Only the caret's line is drawn again, which the cached layout makes cheap.
        repaintPositions(caret, caret);
        return;
    }
    if (event->timerId() == m_tripleClickTimer.timerId()) {
        // These timers repeat, so stopping it here makes it a single wait. Once it has run out, a
        // further click is an ordinary one.
        m_tripleClickTimer.stop();
        return;
    }
    if (event->timerId() == m_layoutTimer.timerId()) {
        if (!isVisible() || !m_controller) {
            m_layoutTimer.stop();
            return;
        }
        // One slice of work. The step returns false when no estimated lines are left, and the
        // timer then stops; until then it fires again after other events had their turn.
        if (!m_index.layoutStep(text(), QDeadlineTimer(kSliceMs), {})) {
            m_layoutTimer.stop();
        }
        const TextLineIndex::Damage damage = m_index.takeDamage();
        if (!damage.isEmpty()) {
            // Lines above the view may have changed in number, so the position is restored from
            // the anchor first and the damaged lines are then found at their new rows.
            layoutViewport();
            repaintDamage(damage);
        }
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

// --- Events --------------------------------------------------------------------------------------

void ScannedTextArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A hidden widget may be resized several times; the layout is put off until showEvent().
    if (isVisible()) {
        layoutViewport();
    }
}

void ScannedTextArea::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Clears the flag while reading it. The caret's line is to keep its place after a change made
    // while hidden, and otherwise a normal layout will do.
    if (std::exchange(m_relayoutOnShow, false)) {
        relayoutKeepingCaret();
    } else {
        layoutViewport();
    }
}

void ScannedTextArea::hideEvent(QHideEvent* event) {
    // What is left undone is taken up again by the layout that showEvent() runs, which restarts
    // the timer.
    m_layoutTimer.stop();
    QAbstractScrollArea::hideEvent(event);
}

void ScannedTextArea::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // The new font changes both where lines break and how high they are, so the whole layout
        // is redone around the caret.
        relayoutKeepingCaret();
        viewport()->update();
        break;
    case QEvent::StyleChange:
        if (isVisible()) {
            // Scroll bar width and caret width come from the style and are part of the wrap width,
            // so a new style can move line breaks.
            layoutViewport();
        }
        viewport()->update();
        break;
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
        // These change colours alone. The layouts carry none of them, so painting again is enough.
        viewport()->update();
        break;
    default:
        break;
    }
}

void ScannedTextArea::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Comes before the repaint so that the caret is on when its line is drawn. The plain update()
    // at the end is for the frame, which shows the focus.
    restartBlink();
    const qsizetype caret = cursorPosition();
    repaintPositions(caret, caret);
    update();
}

void ScannedTextArea::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    // With the focus gone, the button may be released elsewhere, and a drag left open would go on
    // selecting at the next move.
    m_dragging = false;
    const qsizetype caret = cursorPosition();
    repaintPositions(caret, caret);
    update();
}

// Answers whether the key changes the text size and, if steps is given, by how much. Shift and the
// keypad flag are ignored, while Ctrl has to be the only other modifier.
bool ScannedTextArea::isTextSizeKey(const QKeyEvent* event, int* steps) const {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier) {
        return false;
    }
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // where plus is Shift+equals, Ctrl+equals is what the finger finds
        step = 1;
        break;
    case Qt::Key_Minus:
        step = -1;
        break;
    // Ctrl+0 is reported with 0 steps. The wheel sends nothing for 0, so a receiver of the signal
    // can take 0 as this key.
    case Qt::Key_0:
        step = 0;
        break;
    default:
        return false;
    }
    if (steps) {
        *steps = step;
    }
    return true;
}

void ScannedTextArea::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Drops what is left of an earlier turn with Ctrl held, so the next one starts from zero.
        m_wheelDelta = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One step per notch (120 eighths of a degree); a touchpad's small deltas add up to one.
    m_wheelDelta += event->angleDelta().y();
    const int steps = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0) {
        // The remainder is kept for the next event. Three deltas of 50 add up to 150, which gives
        // one step and leaves 30. Division rounds toward zero, so turning the other way behaves
        // the same.
        m_wheelDelta -= steps * QWheelEvent::DefaultDeltasPerStep;
        Q_EMIT textSizeStepRequested(steps);
    }
    event->accept();
}

// The keys the view handles itself come first, and the rest goes to the edit control, which
// decides whether to accept them.
void ScannedTextArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F7 && event->modifiers() == Qt::NoModifier) {
        nextUnknownWord();
        event->accept();
        return;
    }
    if (int steps = 0; isTextSizeKey(event, &steps)) {
        Q_EMIT textSizeStepRequested(steps);
        event->accept();
        return;
    }
    m_control.processKeyEvent(event);
}

// Selecting the word puts the caret at its end, so pressing the key again goes on from there
// instead of finding the same word.
void ScannedTextArea::nextUnknownWord() {
    const std::optional<SpellWords::Span> next = m_spellMarks->nextMark(cursorPosition());
    if (!next) {
        return;
    }
    select(next->start, next->end());
    ensureVisible(next->start);
}

// --- Visual lines, for the control's caret moves -------------------------------------------------

qsizetype ScannedTextArea::visualLineCount() const {
    return m_index.lineCount();
}

qsizetype ScannedTextArea::visualLineAt(qsizetype position) const {
    return m_index.lineForPosition(position);
}

TextLineGeometry::Line ScannedTextArea::visualLine(qsizetype number) const {
    const TextLineIndex::LineInfo info = m_index.line(number);
    return {info.start, info.length, info.lastInParagraph};
}

std::pair<qsizetype, qsizetype> ScannedTextArea::paragraphBounds(qsizetype position) const {
    return m_index.paragraphBounds(position);
}

Qt::LayoutDirection ScannedTextArea::directionAt(qsizetype position) const {
    return m_index.directionAt(position);
}

qreal ScannedTextArea::caretX(qsizetype position) const {
    // The x is measured from the left edge of the text, without the margin, as positionAtX()
    // expects it.
    const TextLineIndex::LineInfo info = m_index.line(m_index.lineForPosition(position));
    return layoutFor(info)->lineAt(0).cursorToX(int(position - info.start));
}

qsizetype ScannedTextArea::positionAtX(qsizetype number, qreal x) {
    // An estimated line may get another extent once it is laid out, so this is done before a
    // position in it is chosen. If lines changed, the view is brought into line before the number
    // is used again.
    m_index.realize(text(), number, number, cacheSink());
    if (!m_index.takeDamage().isEmpty()) {
        layoutViewport();
    }
    return positionInLine(m_index.line(number), x);
}

qsizetype ScannedTextArea::linesPerPage() const {
    // One line less than fits, so that a line of the old page stays in sight: a view of 300 with
    // lines of 20 gives 14. A very low view still moves by one line.
    return qMax<qsizetype>(1, viewport()->height() / m_lineHeight - 1);
}

qsizetype ScannedTextArea::positionInLine(const TextLineIndex::LineInfo& info, qreal x) const {
    QTextLayout* layout = layoutFor(info);
    int relative = layout->lineAt(0).xToCursor(x);
    // The offset at the end of a wrapped line is the start of the next one, and a caret put there
    // would appear a line lower. On a line holding 100 to 120, a click past the end gives 20 and
    // is taken back to 19. The layout is asked for the step, so it does not land inside a combined
    // character.
    if (relative >= info.length && !info.lastInParagraph && info.length > 0) {
        relative = layout->previousCursorPosition(int(info.length));
    }
    return info.start + bound(0, relative, info.length);
}

// --- Mouse ---------------------------------------------------------------------------------------

qsizetype ScannedTextArea::positionAt(const QPoint& point) const {
    // Points above the text give its start and points below it its end. In between the line comes
    // from the height alone: with scroll 0 and lines of 20, y 50 gives (50 - 4) / 20 = 2.
    const qsizetype count = m_index.lineCount();
    const int y = point.y() + verticalScrollBar()->value() - kMargin;
    if (y < 0) {
        return 0;
    }
    const qsizetype lineNumber = y / m_lineHeight;
    if (lineNumber >= count) {
        return textLength();
    }
    return positionInLine(m_index.line(lineNumber), point.x() - kMargin);
}

void ScannedTextArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    // A third press soon after a double click and close to it selects the whole paragraph. Its
    // line break is included unless the text ends there: a paragraph at 0 to 12 selects 0 to 13.
    // Dragging is switched off so that a small movement does not change this selection.
    if (m_tripleClickTimer.isActive() &&
        (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        m_tripleClickTimer.stop();
        const auto [start, end] = m_index.paragraphBounds(positionAt(point));
        select(start, qMin(end + 1, textLength()));
        m_dragging = false;
        return;
    }
    m_control.forgetColumn();
    // With Shift the anchor stays and the selection is extended to the point; without it the
    // selection collapses there.
    setCursorPosition(positionAt(point), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
    m_wordDrag = false;
    event->accept();
}

void ScannedTextArea::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const qsizetype position = positionAt(point);
    // After a double click the selection grows by whole words and keeps the first word in it. With
    // that word at 10 to 15, going back into 3 to 6 selects from 15 to 3, and going on into 20 to
    // 24 selects from 10 to 24. The anchor changes ends so that the caret is on the side of the
    // pointer.
    if (m_wordDrag) {
        const auto [wordStart, wordEnd] = m_control.wordAt(position);
        if (position < m_dragWord.first) {
            select(m_dragWord.second, wordStart);
        } else {
            select(m_dragWord.first, qMax(wordEnd, m_dragWord.second));
        }
    } else {
        setCursorPosition(position, true);
    }
    // Dragging beyond the edge scrolls the line under the pointer into view with each move of the
    // mouse.
    if (point.y() < 0 || point.y() > viewport()->height()) {
        ensureVisible(position);
    }
}

void ScannedTextArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
}

void ScannedTextArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const auto [start, end] = m_control.wordAt(positionAt(point));
    select(start, end);
    // Remembered for mouseMoveEvent(), which extends from this word if the button stays down. The
    // timer and the point let the next press be recognised as a triple click.
    m_dragWord = {start, end};
    m_wordDrag = true;
    m_dragging = true;
    m_tripleClickPoint = point;
    m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
}

// --- Context menu --------------------------------------------------------------------------------

QMenu* ScannedTextArea::createStandardContextMenu() {
    // Each call builds a new menu with the state of this moment, so it is not worth keeping. It is
    // a child of this widget until the caller deletes it.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const bool selected = hasSelectedText();
    auto add = [&](const char* text, QKeySequence::StandardKey key, const char* name, bool enabled,
                   void (ScannedTextArea::*slot)()) {
        // The texts are looked up under the context of Qt's own text widgets, so the translations
        // shipped with Qt apply to them.
        QAction* action = menu->addAction(QCoreApplication::translate("QWidgetTextControl", text) +
                                          (key == QKeySequence::UnknownKey ? QString() : accelerator(key)));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("&Undo", QKeySequence::Undo, "edit-undo", !isReadOnly() && isUndoAvailable(), &ScannedTextArea::undo);
    add("&Redo", QKeySequence::Redo, "edit-redo", !isReadOnly() && isRedoAvailable(), &ScannedTextArea::redo);
    menu->addSeparator();
    add("Cu&t", QKeySequence::Cut, "edit-cut", !isReadOnly() && selected, &ScannedTextArea::cut);
    add("&Copy", QKeySequence::Copy, "edit-copy", selected, &ScannedTextArea::copy);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    add("&Paste", QKeySequence::Paste, "edit-paste", !isReadOnly() && clipboard && clipboard->hasText(),
        &ScannedTextArea::paste);
    add("Delete", QKeySequence::UnknownKey, "edit-delete", !isReadOnly() && selected,
        &ScannedTextArea::deleteSelectedText);
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, "select-all", textLength() > 0, &ScannedTextArea::selectAll);
    return menu;
}

// Puts suggestions for a marked word at position before the standard entries, and the jump to the
// next marked word behind them. The caller has to delete the menu, or give it an attribute that
// does.
QMenu* ScannedTextArea::createContextMenu(qsizetype position) {
    QMenu* standard = createStandardContextMenu();
    const std::optional<SpellWords::Span> mark = m_spellMarks->markAt(position);
    SpellChecker& checker = SpellChecker::instance();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("textAreaMenu"));
    const S s = S::of(this);
    if (mark && m_controller) {
        const QString word = m_controller->text().mid(mark->start, mark->length);
        const qsizetype start = mark->start;
        const qsizetype end = mark->end();
        const QStringList suggestions = checker.suggestions(word, 5);
        for (const QString& suggestion : suggestions) {
            QAction* action = menu->addAction(suggestion);
            action->setObjectName(QStringLiteral("spelling-suggestion"));
            action->setEnabled(!isReadOnly());
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            // The lambda holds copies of the word and its range, because the marks may be replaced
            // while the menu is open.
            connect(action, &QAction::triggered, this, [this, start, end, word, suggestion] {
                // Only while the word is still there: the text may have changed under the open menu.
                if (m_controller && m_controller->text().mid(start, end - start) == word) {
                    replaceRange(start, end, suggestion);
                }
            });
        }
        if (suggestions.isEmpty()) {
            QAction* none = menu->addAction(s.text_spelling_no_suggestions());
            none->setObjectName(QStringLiteral("spelling-none"));
            none->setEnabled(false);
        }
        QAction* add = menu->addAction(s.text_spelling_add());
        add->setObjectName(QStringLiteral("spelling-add"));
        connect(add, &QAction::triggered, this, [word] { SpellChecker::instance().addToDictionary(word); });
        QAction* ignore = menu->addAction(s.text_spelling_ignore());
        ignore->setObjectName(QStringLiteral("spelling-ignore"));
        connect(ignore, &QAction::triggered, this, [word] { SpellChecker::instance().ignore(word); });
        menu->addSeparator();
    }
    // The actions were created as children of the standard menu and would be deleted with it.
    // Giving them a new parent first lets them live on in this menu.
    const QList<QAction*> actions = standard->actions();
    for (QAction* action : actions) {
        action->setParent(menu);
        menu->addAction(action);
    }
    delete standard;
    if (checker.isActive()) {
        menu->addSeparator();
        QAction* next = menu->addAction(s.text_spelling_next() + QLatin1Char('\t') +
                                        QKeySequence(Qt::Key_F7).toString(QKeySequence::NativeText));
        next->setObjectName(QStringLiteral("spelling-next"));
        // Greyed out when no word is marked, but still listed, so the key stays discoverable.
        next->setEnabled(m_spellMarks->count() > 0);
        connect(next, &QAction::triggered, this, &ScannedTextArea::nextUnknownWord);
    }
    return menu;
}

void ScannedTextArea::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    qsizetype position = cursorPosition();
    // Opened from the keyboard, the menu appears under the caret and is about the word there. With
    // the mouse it is about the word under the pointer, and the caret stays where it was.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        at = viewport()->mapToGlobal(cursorRect().bottomLeft());
    } else {
        position = positionAt(viewport()->mapFromGlobal(event->globalPos()));
    }
    QMenu* menu = createContextMenu(position);
    // popup() returns at once, so the menu cannot be deleted here and does it itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// --- Input methods -------------------------------------------------------------------------------

void ScannedTextArea::inputMethodEvent(QInputMethodEvent* event) {
    if (isReadOnly() || !m_controller) {
        event->ignore();
        return;
    }
    // The composition is drawn inside the caret's line: that line and the caret's new place are drawn again.
    const qsizetype caretLine = m_index.lineForPosition(cursorPosition());
    m_control.processInputMethodEvent(event);
    // Covers the line the caret was on before the event through the line it is on now. Committed
    // text may contain a line break or wrap, so these can differ.
    repaintPositions(m_index.line(caretLine).start, cursorPosition());
    const qsizetype now = cursorPosition();
    repaintPositions(now, now);
    event->accept();
}

// Offsets given to the input method are counted from the start of the window, and text, cursor,
// anchor and selection have to use the same window to fit together. In a paragraph at 1000 to 5000
// with the caret at 2000, the window is 1744 to 2256 and the cursor position is 256.
QVariant ScannedTextArea::inputMethodQuery(Qt::InputMethodQuery query) const {
    const qsizetype caret = cursorPosition();
    const qsizetype anchor = anchorPosition();
    // The input method sees the caret's paragraph around the caret, not the whole text.
    auto window = [&]() -> std::pair<qsizetype, qsizetype> {
        const auto [start, end] = m_index.paragraphBounds(caret);
        return {qMax(start, caret - kSurrounding), qMin(end, caret + kSurrounding)};
    };
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled() && !isReadOnly();
    case Qt::ImCursorRectangle:
        // The rectangle is in viewport coordinates, while the input method expects those of the
        // widget; the frame lies between the two.
        return QRectF(cursorRect().translated(viewport()->pos()));
    case Qt::ImAnchorRectangle:
        return QRectF(characterRect(anchor).translated(viewport()->pos()));
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(caret - window().first);
    case Qt::ImAnchorPosition: {
        const auto [from, to] = window();
        // The anchor may lie in another paragraph or far away, and is then reported at the nearest
        // edge of the window.
        return int(qBound(from, anchor, to) - from);
    }
    case Qt::ImSurroundingText: {
        const auto [from, to] = window();
        return text().mid(from, to - from);
    }
    case Qt::ImCurrentSelection: {
        const auto [from, to] = window();
        const qsizetype a = qBound(from, qMin(anchor, caret), to);
        const qsizetype b = qBound(from, qMax(anchor, caret), to);
        return text().mid(a, b - a);
    }
    case Qt::ImTextBeforeCursor: {
        const qsizetype from = window().first;
        return text().mid(from, caret - from);
    }
    case Qt::ImTextAfterCursor: {
        const qsizetype to = window().second;
        return text().mid(caret, to - caret);
    }
    // Counted from the start of the whole text, unlike the cursor position above.
    case Qt::ImAbsolutePosition:
        return caret;
    case Qt::ImHints:
        return int(inputMethodHints() | Qt::ImhMultiLine);
    case Qt::ImReadOnly:
        return isReadOnly();
    case Qt::ImEnterKeyType:
        return Qt::EnterKeyReturn;
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// --- Geometry ------------------------------------------------------------------------------------

QRect ScannedTextArea::characterRect(qsizetype position) const {
    position = bound(0, position, textLength());
    const qsizetype lineNumber = m_index.lineForPosition(position);
    const TextLineIndex::LineInfo info = m_index.line(lineNumber);
    const QTextLine line = layoutFor(info)->lineAt(0);
    const qreal x = line.cursorToX(int(position - info.start));
    qreal width = m_cursorWidth;
    if (position < info.start + info.length) {
        // The distance between the two caret places is taken without its sign, as x falls along
        // right-to-left text. The caret width is the least, so a character without width still
        // gets a visible box. At the end of a line there is no next place to measure, and the
        // caret width is used.
        width = qMax<qreal>(m_cursorWidth, qAbs(line.cursorToX(int(position - info.start + 1)) - x));
    }
    const int top = lineTop(lineNumber) - verticalScrollBar()->value();
    return QRect(qRound(kMargin + x), top, qCeil(width), m_lineHeight);
}

QRect ScannedTextArea::cursorRect() const {
    QRect rect = characterRect(cursorPosition());
    // The caret is narrower than the character it stands before, so just the place and the height
    // are taken over.
    rect.setWidth(m_cursorWidth);
    return rect;
}

QSize ScannedTextArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    // Uses the font's natural spacing, not the line spacing set for reading, so that setting does
    // not change the size the widget asks for. Room is given for ten lines here and for three in
    // minimumSizeHint().
    const int line = qCeil(QFontMetricsF(font()).lineSpacing());
    return QSize(256 + frame, 10 * line + 2 * kMargin + frame);
}

QSize ScannedTextArea::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    const int line = qCeil(QFontMetricsF(font()).lineSpacing());
    return QSize(64 + frame, 3 * line + 2 * kMargin + frame);
}
