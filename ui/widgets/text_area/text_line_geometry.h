#pragma once

#include <QtCore/qnamespace.h>

#include <utility>

// What TextEditControl needs to know of the visual lines the text is shown in:
// the caret moves by visual line (Up, Down, Page Up, Page Down), Home and End go
// to the ends of the visual line, and Left and Right follow the paragraph's
// writing direction. The view that lays the text out answers; the control never
// sees a widget, so it can be driven with lines made up for a test.
//
// Every query is answered from what is laid out or estimated already, in
// constant or logarithmic time, never by laying out the whole text: the control
// asks on every keystroke, and a paragraph can hold a megabyte.
class TextLineGeometry {
public:
    struct Line {
        qsizetype start = 0;         // absolute offset of the line's first code unit
        qsizetype length = 0;        // code units, without the paragraph's "\n"
        bool lastInParagraph = true; // false: the line ends at a soft break
    };

    virtual ~TextLineGeometry() = default;

    virtual qsizetype visualLineCount() const = 0;
    // The line that shows the caret at `position`: at a soft break, the line that starts there.
    virtual qsizetype visualLineAt(qsizetype position) const = 0;
    virtual Line visualLine(qsizetype number) const = 0;
    // The absolute start and end (the offset of its "\n", or the text's end) of the paragraph at `position`.
    virtual std::pair<qsizetype, qsizetype> paragraphBounds(qsizetype position) const = 0;
    virtual Qt::LayoutDirection directionAt(qsizetype position) const = 0;
    // Where the caret at `position` is drawn, relative to the start of its line.
    virtual qreal caretX(qsizetype position) const = 0;
    // The caret position on line `number` closest to `x`; not the end of a line that ends at a
    // soft break, which shows on the next line. May lay the line out first (it can be an estimate).
    virtual qsizetype positionAtX(qsizetype number, qreal x) = 0;
    // How many lines Page Up and Page Down move.
    virtual qsizetype linesPerPage() const = 0;
};
