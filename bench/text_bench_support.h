#pragma once

// Pieces the text benchmarks share: a long scanned paragraph and a paint counter.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QString>

namespace textbench {

// 40 bytes of a scanned line, as one frame appends them.
inline const QString kFrame = QStringLiteral("The quick brown fox jumps over the dog. ");

// What the user types in the keystroke benchmarks: words and spaces, as text is typed.
inline const QString kTyped = QStringLiteral("typing some words ");

// `size` characters of scanned lines in one paragraph (the pen never sends a line break).
inline QString oneParagraph(qsizetype size) {
    QString text;
    text.reserve(size + kFrame.size());
    while (text.size() < size) {
        text += kFrame;
    }
    text.truncate(size);
    return text;
}

// Counts a widget's paint events, to show that each measured step really painted,
// and the pixels they painted, to show how much of the widget each step drew again.
class PaintCounter : public QObject {
public:
    int paints = 0;
    qint64 pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
                pixels += qint64(rect.width()) * rect.height();
            }
        }
        return false;
    }
};

} // namespace textbench
