#include "ui/speech/line_speaker.h"

#include "ui/log/logger_utils.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/speech/speech_reader.h"
#include "ui/spelling/line_join.h"

#include <QTimer>

namespace {

// Moves `range` with a change of the text; false when all of it was removed.
bool follow(LineSpeaker::Range& range, const TextChange& change) {
    const qsizetype changeEnd = change.start + change.removed;
    const qsizetype delta = change.inserted - change.removed;
    if (changeEnd <= range.first && (change.removed > 0 || change.start < range.first)) {
        range = {range.first + delta, range.second + delta};
        return true;
    }
    if (change.start >= range.second) {
        return true; // after it: an append of the pen
    }
    if (change.start <= range.first && changeEnd >= range.second) {
        return false;
    }
    // An edit inside: the line keeps what is left of it and what was typed into it.
    const qsizetype start = change.start < range.first ? change.start + change.inserted : range.first;
    const qsizetype end = range.second > changeEnd ? range.second + delta : change.start + change.inserted;
    range = {start, qMax(start, end)};
    return true;
}

bool isBlank(QStringView text) {
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
}

} // namespace

LineSpeaker::LineSpeaker(SpeechReader* reader, QObject* parent)
    : QObject(parent)
    , m_reader(reader)
    , m_holdTimer(new QTimer(this)) {
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldBack);
    connect(m_holdTimer, &QTimer::timeout, this, &LineSpeaker::releaseHeldBack);
    connect(m_reader, &SpeechReader::stateChanged, this, &LineSpeaker::speakNextLater);
    connect(m_reader, &SpeechReader::askedChanged, this, &LineSpeaker::speakNextLater);
    connect(m_reader, &SpeechReader::readingRequested, this, &LineSpeaker::onReadingRequested);
}

void LineSpeaker::attach(BLEResultProvider* lines) {
    if (m_lines) {
        disconnect(m_lines, nullptr, this, nullptr);
        disconnect(&m_lines->textController(), nullptr, this, nullptr);
    }
    m_lines = lines;
    if (lines) {
        connect(lines, &BLEResultProvider::appended, this, &LineSpeaker::onAppended);
        connect(&lines->textController(), &TextController::changed, this, &LineSpeaker::onTextChanged);
    }
}

void LineSpeaker::restore() {
    const QPointer<LineSpeaker> self(this);
    SharedPreUtils::getSpeakEachLine().then([self](bool on) {
        if (self && !self->m_switched) {
            self->apply(on);
        }
    });
}

void LineSpeaker::setSwitchedOn(bool on) {
    m_switched = true;
    if (on == m_on) {
        return;
    }
    LoggerUtils::d(QStringLiteral("speak each line:") + LoggerUtils::boolText(on));
    // Not awaited: the store logs a failure; the choice holds for this run all the same.
    SharedPreUtils::setSpeakEachLine(on);
    apply(on);
}

void LineSpeaker::apply(bool on) {
    if (on == m_on) {
        return;
    }
    m_on = on;
    if (!on) {
        m_waiting.clear();
        m_held.reset();
        m_holdTimer->stop();
    }
    Q_EMIT switchedOnChanged(on);
}

void LineSpeaker::onAppended(const QString& line) {
    if (!m_on || !m_lines) {
        return;
    }
    const QString text = m_lines->textController().text();
    const qsizetype length = text.size();
    qsizetype start = qMax<qsizetype>(0, length - line.size());
    if (m_held) {
        m_holdTimer->stop();
        if (m_lines->joinReplacement()) {
            // The text area joined this line to the broken word: the word is read whole, with it.
            start = qMin(start, m_held->first);
        } else {
            m_waiting.append(*m_held);
        }
        m_held.reset();
    }
    qsizetype end = length;
    if (LineJoin::mayContinue(QStringView(text).sliced(start))) {
        qsizetype hyphen = end;
        while (hyphen > start &&
               (text.at(hyphen - 1) == QLatin1Char(' ') || text.at(hyphen - 1) == QLatin1Char('\n'))) {
            --hyphen;
        }
        qsizetype word = qMax(start, hyphen - 1);
        while (word > start && !text.at(word - 1).isSpace()) {
            --word;
        }
        m_held = Range{word, length};
        m_holdTimer->start();
        end = word;
    }
    if (end > start) {
        m_waiting.append({start, end});
    }
    speakNextLater();
}

void LineSpeaker::releaseHeldBack() {
    if (m_held) {
        m_waiting.append(*std::exchange(m_held, std::nullopt));
        speakNextLater();
    }
}

void LineSpeaker::onTextChanged(const TextChange& change) {
    if (change.removed == 0 && change.inserted == 0) {
        return; // the selection moved
    }
    for (qsizetype i = m_waiting.size() - 1; i >= 0; --i) {
        if (!follow(m_waiting[i], change)) {
            m_waiting.removeAt(i);
        }
    }
    if (m_held && !follow(*m_held, change)) {
        m_held.reset();
        m_holdTimer->stop();
    }
    if (m_current && !follow(*m_current, change)) {
        m_current.reset();
    }
}

void LineSpeaker::onReadingRequested() {
    const Range asked = m_reader->readingRange();
    if (m_current && *m_current == asked) {
        return; // the line this speaker asked for, or the same one resumed after a pause
    }
    m_current.reset();
    // The user's reading reads the lines it covers: they are not read twice.
    m_waiting.removeIf(
        [&asked](const Range& line) { return line.first >= asked.first && line.second <= asked.second; });
}

bool LineSpeaker::readerIdle() const {
    return m_reader->state() == TtsState::stopped && !m_reader->isAsked();
}

void LineSpeaker::speakNextLater() {
    if (m_nextQueued || m_waiting.isEmpty()) {
        return;
    }
    // Not from inside the synthesizer's event that ended the last reading: its other listeners
    // first see it end.
    m_nextQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_nextQueued = false;
        speakNext();
    });
}

void LineSpeaker::speakNext() {
    if (!m_on || !m_lines || !readerIdle()) {
        return;
    }
    const QString text = m_lines->textController().text();
    while (!m_waiting.isEmpty()) {
        const Range line = m_waiting.takeFirst();
        const qsizetype start = qBound<qsizetype>(0, line.first, text.size());
        const qsizetype end = qBound<qsizetype>(start, line.second, text.size());
        if (isBlank(QStringView(text).sliced(start, end - start))) {
            continue;
        }
        m_current = Range{start, end};
        m_reader->playRange(start, end);
        return;
    }
}
