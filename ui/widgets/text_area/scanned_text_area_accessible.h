#pragma once

#include "ui/base/app_export.h"

#include <QAccessibleWidget>

class ScannedTextArea;

// What screen readers and our GUI tests see of ScannedTextArea: an editable
// multi-line text with its caret and selection, the text by character, word,
// sentence, visual line and paragraph, character geometry, and edits that go
// through the widget like the user's own. Windows into the text are read
// around the offset asked for, never the whole text.
class APP_EXPORT ScannedTextAreaAccessible : public QAccessibleWidget,
                                             public QAccessibleTextInterface,
                                             public QAccessibleEditableTextInterface {
public:
    explicit ScannedTextAreaAccessible(ScannedTextArea* area);

    // Registers the interface with QAccessible once per process.
    static void installFactory();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    ScannedTextArea* area() const;
    // The piece of the given kind that holds `offset`, as [start, end).
    std::pair<int, int> segmentAt(int offset, QAccessible::TextBoundaryType type) const;
};
