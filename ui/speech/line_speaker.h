#pragma once

#include "ui/base/app_export.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>
#include <utility>

class BLEResultProvider;
class QTimer;
class SpeechReader;
struct TextChange;

// Reads each line the pen sends aloud as soon as it arrives, through the page's one reader (so in
// the read voice and speed, and the read button pauses it like any reading). Lines that arrive
// while something is being read wait in order behind it.
//
// What waits is a place in the text, not a copy of the line: edits move it, and a line the user
// cleared (Clear, or deleting everything) before its turn is gone and never read. A line is read
// as the text holds it when its turn comes.
//
// The user's own reading takes over: Read (or a sentence jump) while lines wait starts the
// user's reading at once behind nothing; the waiting lines that reading covers are dropped, as it
// reads them anyway, and the others follow once it ended. Pause holds the waiting lines too. A
// reading ended by stop (the stop key, a page opened, the speed changed) does not come back, but
// the lines waiting behind it still follow.
//
// A line that ends with a word broken by a hyphen is read without that word: it waits for the next
// line, which the text area joins to it, and is read at the start of that one (or on its own once
// kHoldBack passed without a next line).
class APP_EXPORT LineSpeaker : public QObject {
    Q_OBJECT
public:
    using Range = std::pair<qsizetype, qsizetype>;

    explicit LineSpeaker(SpeechReader* reader, QObject* parent = nullptr);

    // Reads the lines this holder receives while switched on.
    void attach(BLEResultProvider* lines);
    // Reads the stored switch and applies it.
    void restore();
    // The user's switch: stored (only when on, so an untouched settings file stays as it was),
    // then applied. Switching off forgets the lines still waiting.
    void setSwitchedOn(bool on);
    bool switchedOn() const { return m_on; }

    // The lines waiting, as [start, end) in the text as it is now (the held broken word not
    // included), and the held broken word.
    QList<Range> waiting() const { return m_waiting; }
    std::optional<Range> heldBack() const { return m_held; }

    static constexpr std::chrono::milliseconds kHoldBack{3000};

Q_SIGNALS:
    void switchedOnChanged(bool on);

private:
    void apply(bool on);
    void onAppended(const QString& line);
    void onTextChanged(const TextChange& change);
    void onReadingRequested();
    void releaseHeldBack();
    // Reads the next waiting line when the reader is idle; runs from the event loop.
    void speakNextLater();
    void speakNext();
    bool readerIdle() const;

    SpeechReader* m_reader;
    QPointer<BLEResultProvider> m_lines;
    bool m_on = false;
    // A switch the user made: the stored one read later does not undo it.
    bool m_switched = false;
    bool m_nextQueued = false;
    QList<Range> m_waiting;
    std::optional<Range> m_held;
    // The line this speaker asked the reader for last, to tell it from the user's readings.
    std::optional<Range> m_current;
    QTimer* m_holdTimer;
};
