#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/text_area/ink_overhang.h"
#include "ui/widgets/text_area/line_breaker.h"
#include "ui/widgets/text_area/line_layout_cache.h"
#include "ui/widgets/text_area/spell_marks.h"
#include "ui/widgets/text_area/text_edit_control.h"
#include "ui/widgets/text_area/text_line_geometry.h"
#include "ui/widgets/text_area/text_line_index.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QMenu;
class QTextLayout;
class QTextLine;

// The home page's editable text area: a plain-text view of the shared
// TextController that stays fast when the pen has filled one paragraph with a
// megabyte of text.
//
// Lines are laid out one line-sized piece at a time (LineBreaker) and indexed
// per paragraph (TextLineIndex): an edit or an append lays out again from the
// line it touches until the lines line up with the old ones, and only the lines
// on screen are drawn, from a cache of their layouts. Text that is not laid out
// yet (after a resize, or a paste of a megabyte) has estimated line counts, so
// the scroll bar is close to right at once; it is laid out in slices of a few
// milliseconds from the event loop, the scroll position staying on the same
// text while estimates are corrected, and the lines on screen are always laid
// out before they are drawn.
//
// The controller's selection is the one selection: the widget draws it and
// writes the user's caret and selection back. When the controller has no
// selection (the pen appended text), the caret stays usable at the end.
//
// Editing is not done here: keys, input methods, the edit actions, caret moves
// and undo go to a TextEditControl, which the widget answers about visual
// lines as its TextLineGeometry (privately: the geometry is the control's
// business, not the widget's users'). The widget keeps what needs a window:
// layout and scrolling, painting and the caret blink, the mouse, the context
// menu and what assistive technologies are told.
//
// Words the scan language's dictionary does not know (SpellMarks) get a wavy
// underline; the context menu over one offers its corrections, adding it to
// the user's dictionary and ignoring it, and F7 goes to the next one.
class APP_EXPORT ScannedTextArea : public QAbstractScrollArea, private TextLineGeometry {
    Q_OBJECT
    Q_PROPERTY(QString placeholderText READ placeholderText WRITE setPlaceholderText)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit ScannedTextArea(TextController* controller, QWidget* parent = nullptr);
    ~ScannedTextArea() override;

    TextController* controller() const { return m_controller; }

    QString placeholderText() const { return m_placeholder; }
    void setPlaceholderText(const QString& text);
    bool isReadOnly() const { return m_control.isReadOnly(); }
    void setReadOnly(bool readOnly);

    // Whether the view shows the end of the text and keeps showing it as text is appended.
    bool isFollowingEnd() const { return m_following; }

    // The caret: the controller's selection extent, or where the widget keeps it when there is no selection.
    qsizetype cursorPosition() const;
    // The selection's other end (the caret when nothing is selected).
    qsizetype anchorPosition() const;
    bool hasSelectedText() const;
    QString selectedText() const;
    // Moves the caret (and with `keepAnchor` extends the selection) as the user would.
    void setCursorPosition(qsizetype position, bool keepAnchor = false);
    void select(qsizetype anchor, qsizetype position);
    // Replaces [start, end) with `text` as a user edit: undoable, reported by userEdited().
    void replaceRange(qsizetype start, qsizetype end, const QString& text);

    bool isUndoAvailable() const { return m_control.isUndoAvailable(); }
    bool isRedoAvailable() const { return m_control.isRedoAvailable(); }

    // The standard edit menu (Undo, Redo, Cut, Copy, Paste, Delete, Select All); the caller owns it.
    QMenu* createStandardContextMenu();
    // The context menu for `position`: over an unknown word, up to five corrections, "Add to
    // dictionary" and "Ignore" first, then the standard menu and the step to the next unknown
    // word. The caller owns it.
    QMenu* createContextMenu(qsizetype position);

    // The unknown words, for the view, the accessibility interface and checks.
    SpellMarks* spellMarks() const { return m_spellMarks; }

    // Geometry, in viewport coordinates.
    QRect cursorRect() const;
    QRect characterRect(qsizetype position) const;
    qsizetype positionAt(const QPoint& viewportPoint) const;
    // Scrolls so that the text at `position` is visible.
    void ensureVisible(qsizetype position);

    // The word being read aloud, [start, end): drawn in the accent colours and
    // kept in view while the reader follows it. Edits that shift it move it;
    // an edit of the word itself ends it. The view follows the word unless the
    // user scrolls it out of sight, and again once they scroll it back.
    void setSpokenWord(qsizetype start, qsizetype end);
    void clearSpokenWord();
    // {-1, -1} when no word is highlighted.
    std::pair<qsizetype, qsizetype> spokenWord() const { return m_spoken; }
    bool isFollowingSpokenWord() const { return m_followSpoken; }
    // The sentence being read, [start, end): shaded lightly under the word, so the eye finds
    // its place in the line. Edits before it move it, edits inside it change its length, and
    // removing all of it ends it.
    void setSpokenSentence(qsizetype start, qsizetype end);
    void clearSpokenSentence();
    // {-1, -1} when no sentence is shaded.
    std::pair<qsizetype, qsizetype> spokenSentence() const { return m_sentence; }

    // How the text is set, for people who find reading hard. The font (its size and
    // letter spacing included) is the widget's own font; a change of it, or of the line
    // spacing, lays out only what is on screen (the rest follows in the background) and
    // keeps the caret's line where it stood in the view, or brings it into view.
    // Line spacing in percent of the font's own, 100 at first.
    void setLineSpacing(int percent);
    int lineSpacing() const { return m_lineSpacing; }
    // While a word is being read, every line but the one holding it is dimmed.
    void setReadingLine(bool on);
    bool isReadingLine() const { return m_readingLine; }

    // The visual lines, for accessibility and checks. Lines not laid out yet are
    // estimates until finishLayout() or the background layout gets to them.
    qsizetype lineCount() const;
    // Absolute start and length of a visual line (without the paragraph's "\n").
    std::pair<qsizetype, qsizetype> lineRange(qsizetype line) const;
    qsizetype lineForPosition(qsizetype position) const;
    // The drawn width of a visual line, without trailing spaces.
    qreal lineNaturalWidth(qsizetype line) const;
    // The width lines wrap to.
    qreal wrapWidth() const { return m_wrapWidth; }
    int lineHeight() const { return m_lineHeight; }
    // Lays out everything still pending, now.
    void finishLayout();
    bool isLayoutPending() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public Q_SLOTS:
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    void selectAll();
    void deleteSelectedText();
    // Shows the end of the text and follows what is appended.
    void scrollToEnd();
    // Selects the next unknown word after the caret (from the start after the last one) and shows it.
    void nextUnknownWord();

Q_SIGNALS:
    // After each change of the text the user made here (typing, deleting,
    // pasting, undo, an input method, an assistive technology); not for text
    // appended or set through the controller.
    void userEdited(const TextChange& change);
    void followingEndChanged(bool following);
    // Ctrl+plus, Ctrl+minus or Ctrl+wheel asked for the text `steps` steps larger (smaller when
    // negative); Ctrl+0 for the normal size (`steps` 0). The owner decides what a step is.
    void textSizeStepRequested(int steps);
    void undoAvailable(bool available);
    void redoAvailable(bool available);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString text() const;
    qsizetype textLength() const;
    void onControllerChanged(const TextChange& change, bool userEdit, const QString& removed);

    // TextLineGeometry, for the control's caret moves.
    qsizetype visualLineCount() const override;
    qsizetype visualLineAt(qsizetype position) const override;
    Line visualLine(qsizetype number) const override;
    std::pair<qsizetype, qsizetype> paragraphBounds(qsizetype position) const override;
    Qt::LayoutDirection directionAt(qsizetype position) const override;
    qreal caretX(qsizetype position) const override;
    qsizetype positionAtX(qsizetype number, qreal x) override;
    qsizetype linesPerPage() const override;
    // The caret position on a line closest to `x` (from the line's start); not the end of a
    // line that ends at a soft break.
    qsizetype positionInLine(const TextLineIndex::LineInfo& line, qreal x) const;

    // Layout and scrolling.
    void ensureGeometry();
    // Realizes the lines on screen and sets the scroll range and position; `blit` lets a follow
    // of the end scroll the pixels already drawn instead of drawing everything again.
    void layoutViewport(bool blit = false);
    void updateScrollRange();
    void restoreScrollTarget(bool blit);
    void rememberAnchor();
    void setFollowing(bool following);
    void scheduleBackgroundLayout();
    void repaintDamage(const TextLineIndex::Damage& damage);
    void repaintPositions(qsizetype from, qsizetype to);
    // Repaints the lines [first, last] (with `toEnd`, from `first` to the bottom of the view),
    // with the ink they drew out of their boxes before and what they draw out of them now.
    void repaintLines(qsizetype first, qsizetype last, bool toEnd = false);
    // How far drawLine() now draws `lineNumber` out of its box.
    InkOverhang inkOfLine(qsizetype lineNumber);
    // The view's rows that `lineNumber` covers with `ink` around its box.
    QRect inkBand(qsizetype lineNumber, InkOverhang ink) const;
    // After a paint of `painted` that drew the lines `drawn` with their ink: what of the
    // lines reaches out of their boxes on screen now.
    void noteShownInk(const QRegion& painted, const std::vector<std::pair<qsizetype, InkOverhang>>& drawn);
    std::pair<qsizetype, qsizetype> visibleLines() const;
    int lineTop(qsizetype line) const; // document coordinates
    QTextLayout* layoutFor(const TextLineIndex::LineInfo& line) const;
    qsizetype visibleLineCount() const;
    TextLineIndex::LineSink cacheSink();

    void drawLine(QPainter& painter, qsizetype lineNumber, const QString& text,
                  const TextSelection& selection, qsizetype caret, int scroll);
    // The wavy lines under the unknown words of a line, over its drawn glyphs.
    void drawSpellingWaves(QPainter& painter, const TextLineIndex::LineInfo& info, const QTextLine& line,
                           const QPointF& origin);
    // The caret's line with the input method's composition in it, as it is drawn.
    std::unique_ptr<QTextLayout> composingLayout(const QString& text, const TextLineIndex::LineInfo& info,
                                                 qsizetype caret) const;
    // Lays the text out again after a change of font or spacing, keeping the caret's line in view.
    void relayoutKeepingCaret();
    // The text-size keys (Ctrl+plus, Ctrl+minus, Ctrl+0); true when `event` was one.
    bool isTextSizeKey(const QKeyEvent* event, int* steps = nullptr) const;
    void restartBlink();
    void selectionMaybeChanged();
    void notifyAccessibleChange(const TextChange& change, bool userEdit, const QString& removed,
                                const QString& text);

    QPointer<TextController> m_controller;
    LineBreaker m_breaker;
    mutable TextLineIndex m_index;
    mutable LineLayoutCache m_cache;
    TextEditControl m_control;

    QString m_placeholder;

    // Layout geometry.
    qreal m_wrapWidth = -1;
    QFont m_layoutFont;
    bool m_fontSet = false;
    int m_lineHeight = 16;
    qreal m_ascent = 12;
    int m_cursorWidth = 1;
    // How far any line can reach out of its box: the fonts' worst case, and further
    // where a line was measured to. Lines further from a repainted area than this
    // never need drawing into it.
    InkOverhang m_inkReach;
    // The lines drawn on screen and how far their pixels there reach out of their boxes
    // (by line number: the pixels scroll with the lines).
    std::map<qsizetype, InkOverhang> m_shownInk;

    // What was last drawn of the selection and caret, so that a change repaints both places.
    TextSelection m_shownSelection;
    qsizetype m_shownCaret = -1;

    // Scrolling: the text at the top of the view stays there while lines above it change.
    bool m_following = true;
    qsizetype m_anchorPos = 0;
    int m_anchorDy = 0;
    int m_programmaticScroll = 0; // > 0 while the widget moves the scroll bar itself
    bool m_blitScroll = true;

    // Mouse.
    bool m_dragging = false;
    bool m_wordDrag = false;
    std::pair<qsizetype, qsizetype> m_dragWord{0, 0};
    QBasicTimer m_tripleClickTimer;
    QPoint m_tripleClickPoint;

    std::pair<qsizetype, qsizetype> m_spoken{-1, -1};
    std::pair<qsizetype, qsizetype> m_sentence{-1, -1};
    bool m_followSpoken = true;
    bool m_revealingSpoken = false;
    bool m_readingLine = false;
    int m_lineSpacing = 100;
    int m_wheelDelta = 0; // Ctrl+wheel: eighths of a degree not yet turned into a step
    bool m_relayoutOnShow = false;
    bool isSpokenWordInView() const;
    void revealSpokenWord();

    QBasicTimer m_blinkTimer;
    bool m_caretOn = true;
    QBasicTimer m_layoutTimer;
    SpellMarks* m_spellMarks = nullptr;
};
