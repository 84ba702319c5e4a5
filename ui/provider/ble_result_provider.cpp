/*
 * Appends text to the controller before emitting changed() and then, for text that is not empty,
 * appended(), so that listeners find the text already updated.
 */
#include "ui/provider/ble_result_provider.h"

#include "ui/spelling/line_join.h"
#include "ui/spelling/spell_checker.h"

BLEResultProvider::BLEResultProvider(QObject* parent)
    : QObject(parent)
    , m_textController(new TextController(this)) {}

void BLEResultProvider::updateState(const QString& text) {
    m_textController->append(text);
    Q_EMIT changed();
    if (!text.isEmpty()) {
        Q_EMIT appended(text);
    }
}

void BLEResultProvider::appendScannedLine(const QString& line, bool unspaced) {
    const SpellChecker& checker = SpellChecker::instance();
    // Only the end of the text can hold the broken word: no need to look further back.
    const QString text = m_textController->text();
    const qsizetype tail = qMax<qsizetype>(0, text.size() - 256);
    const std::optional<LineJoin::Join> join = LineJoin::joinFor(
        QStringView(text).sliced(tail), line,
        [&checker](const QString& word) { return checker.dictionaryKnows(word); }, unspaced);
    if (join) {
        // The join counts from the start of the tail: with 1000 characters tail is 744, so a
        // `from` of 250 is position 994.
        m_textController->appendJoined(tail + join->from, join->replacement, line);
    } else {
        m_textController->append(line);
    }
    Q_EMIT changed();
    if (!line.isEmpty()) {
        if (join) {
            // Held only while appended() is emitted: a directly connected slot can read it, a
            // queued one runs after the reset.
            m_joinReplacement = join->replacement;
        }
        Q_EMIT appended(line);
        m_joinReplacement.reset();
    }
}
