/*
 * Turns the lines a BLEResultProvider appends into text for the TypingQueue, while typing is
 * switched on and the program itself lacks the focus. onAppended() gives a line its ending and may
 * hold back a trailing hyphen; send() then collects it in m_waiting while the plug-in prepares,
 * and otherwise queues it. onLineDone() receives the outcome and tells the user of trouble.
 * Switching on or off goes through apply(), which discards pending text and numbers the attempt,
 * so that a late answer from prepare() can be recognised.
 */
#include "ui/typing/typing_controller.h"

#include "ui/base/app_runtime.h"
#include "ui/l10n/l10n.h"
#include "ui/languages/ui_utils.h"
#include "ui/link/ble_frames.h"
#include "ui/log/logger_utils.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/settings/cache_info.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/spelling/line_join.h"
#include "ui/typing/typing_queue.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

QString statusName(TypingStatus status) {
    switch (status) {
    case TypingStatus::Typed:
        return QStringLiteral("typed");
    case TypingStatus::OwnWindow:
        return QStringLiteral("own window");
    case TypingStatus::Unsupported:
        return QStringLiteral("unsupported");
    case TypingStatus::Failed:
        return QStringLiteral("failed");
    case TypingStatus::Unavailable:
        return QStringLiteral("unavailable");
    case TypingStatus::Stopped:
        return QStringLiteral("stopped");
    }
    return QString();
}

} // namespace

TypingController::TypingController(QObject* parent)
    : QObject(parent)
    , m_plugin(AppRuntime::plugin<TextTypingPlugin>())
    , m_queue(new TypingQueue(this))
    , m_holdTimer(new QTimer(this)) {
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldBack);
    connect(m_holdTimer, &QTimer::timeout, this, &TypingController::sendHeldBack);
    m_queue->setTyper(m_plugin);
    // The signal below reports changes only, so the state at the start is read here.
    m_queue->setOwnWindowFocused(QGuiApplication::applicationState() == Qt::ApplicationActive);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setOwnWindowFocused(state == Qt::ApplicationActive); });
    connect(m_queue, &TypingQueue::lineDone, this, &TypingController::onLineDone);
}

TypingController::~TypingController() {
    m_queue->clear();
    // Off needs no release: either nothing was prepared or apply() has already released it.
    if (m_plugin && m_state != State::Off) {
        m_plugin->release();
    }
}

void TypingController::attach(BLEResultProvider* lines) {
    // Without this a second call would leave the old provider connected, and its lines would be
    // typed as well. A null `lines` just detaches.
    if (m_lines) {
        disconnect(m_lines, nullptr, this, nullptr);
    }
    m_lines = lines;
    if (lines) {
        connect(lines, &BLEResultProvider::appended, this, &TypingController::onAppended);
    }
}

void TypingController::restore() {
    const QPointer<TypingController> self(this);
    SharedPreUtils::getTypeAfterLine().then([self](const QString& name) {
        if (self) {
            self->m_after = fromSettingName(name);
            Q_EMIT self->afterLineChanged();
        }
    });
    SharedPreUtils::getTypeIntoWindows().then([self](bool on) {
        // A switch the user made meanwhile wins over the stored one.
        if (self && on && self->m_attempt == 0) {
            // apply() rather than setSwitchedOn(), so the stored value is not written back.
            // m_attempt is 0 until the first apply().
            self->apply(true);
        }
    });
}

void TypingController::setSwitchedOn(bool on) {
    if (on == switchedOn()) {
        return;
    }
    LoggerUtils::d(QStringLiteral("typing switch:") + LoggerUtils::boolText(on));
    // Not awaited: the store logs a failure; the choice holds for this run all the same.
    SharedPreUtils::setTypeIntoWindows(on);
    apply(on);
}

void TypingController::apply(bool on) {
    // Makes the answer to an earlier prepare() stale. Switching on (1) and off (2) before that
    // answer arrives leaves attempt 1 unequal to m_attempt 2, so the callback returns without
    // turning typing on again.
    const quint64 attempt = ++m_attempt;
    m_waiting.clear();
    m_heldBack.clear();
    m_holdTimer->stop();
    m_queue->clear();
    if (!on) {
        if (m_plugin) {
            m_plugin->release();
        }
        setState(State::Off);
        return;
    }
    if (!m_plugin) {
        LoggerUtils::d(QStringLiteral("typing unavailable: no typing plug-in"));
        setState(State::Unavailable, TypingAvailability::NoMethod);
        UIUtils::showToastOnce(reasonMessage(S::current()));
        return;
    }
    // Set before prepare(), so that lines appended until its answer are kept in m_waiting instead
    // of being ignored.
    setState(State::Preparing);
    const QPointer<TypingController> self(this);
    m_plugin->prepare().then([self, attempt](const TypingReadiness& readiness) {
        if (!self || attempt != self->m_attempt) {
            return;
        }
        LoggerUtils::d(QStringLiteral("typing prepared:") + self->m_plugin->methodName() +
                       QStringLiteral(", ") + LoggerUtils::boolText(readiness.ready()) +
                       QStringLiteral(", ") + readiness.detail);
        if (!readiness.ready()) {
            self->m_waiting.clear();
            // Any other reason leaves the stored switch on, so restore() tries again at the next
            // start.
            if (readiness.availability == TypingAvailability::Refused) {
                // The user said no: the next start does not ask again unless switched on again.
                // Not awaited: the store logs a failure, and the next start then asks once more.
                SharedPreUtils::setTypeIntoWindows(false);
            }
            // The state is set before the toast because reasonMessage() reads it.
            self->setState(State::Unavailable, readiness.availability);
            UIUtils::showToastOnce(self->reasonMessage(S::current()));
            return;
        }
        self->setState(State::On);
        const QStringList waiting = std::exchange(self->m_waiting, {});
        for (const QString& line : waiting) {
            self->m_queue->push(line);
        }
    });
}

void TypingController::setState(State state, TypingAvailability reason) {
    if (state == m_state && reason == m_reason) {
        return;
    }
    m_state = state;
    m_reason = state == State::Unavailable ? reason : TypingAvailability::Ready;
    Q_EMIT stateChanged();
}

QString TypingController::reasonMessage(const S& s) const {
    if (m_state != State::Unavailable) {
        return QString();
    }
    switch (m_reason) {
    case TypingAvailability::Refused:
        return s.hint_typing_refused();
    case TypingAvailability::NeedsPermission:
        return s.hint_typing_needs_permission();
    case TypingAvailability::NoMethod:
    case TypingAvailability::Ready:
        break;
    }
    return s.hint_typing_no_method();
}

void TypingController::setAfterLine(AfterTypedLine after) {
    if (after == m_after) {
        return;
    }
    // Holds for lines appended from now on; text already queued, waiting or held back keeps the
    // ending it was given.
    m_after = after;
    // Not awaited: the store logs a failure; the choice holds for this run all the same.
    SharedPreUtils::setTypeAfterLine(settingName(after));
    Q_EMIT afterLineChanged();
}

void TypingController::setOwnWindowFocused(bool focused) {
    m_queue->setOwnWindowFocused(focused);
}

bool TypingController::ownWindowFocused() const {
    return m_queue->ownWindowFocused();
}

void TypingController::onAppended(const QString& text) {
    if (m_state != State::On && m_state != State::Preparing) {
        return;
    }
    if (ownWindowFocused()) {
        // The line is in the text area, where the user is looking.
        LoggerUtils::d(QStringLiteral("typing skipped: the program has the focus"));
        return;
    }
    QString typed = typedText(text, m_after);
    if (!m_heldBack.isEmpty()) {
        // The text area joined this line to the broken word, or did not: the held end follows suit.
        m_holdTimer->stop();
        const QString* join = m_lines ? m_lines->joinReplacement() : nullptr;
        typed.prepend(join ? *join : m_heldBack);
        m_heldBack.clear();
    }
    // The end may belong to a word broken across two lines, so it is kept until the next line or
    // the timer decides. With "an exam- " the loop steps back over the space to 8, the decrement
    // gives 7, "an exam" is sent and "- " is held. If "ple " follows, an empty join replacement
    // sends "ple " and no replacement sends "- ple ". The index relies on mayContinue() accepting
    // only text with a character other than spaces and newlines.
    if (LineJoin::mayContinue(typed)) {
        qsizetype hyphen = typed.size();
        while (hyphen > 0 &&
               (typed[hyphen - 1] == QLatin1Char(' ') || typed[hyphen - 1] == QLatin1Char('\n'))) {
            --hyphen;
        }
        --hyphen;
        m_heldBack = typed.mid(hyphen);
        typed.truncate(hyphen);
        m_holdTimer->start();
    }
    send(typed);
}

void TypingController::sendHeldBack() {
    // No line came in time to join, so the held end is typed as it stands. exchange() empties it,
    // so it is not prepended to the next line as well.
    send(std::exchange(m_heldBack, {}));
}

void TypingController::send(const QString& text) {
    // Happens when a line trims to nothing or consists only of its held end.
    if (text.isEmpty()) {
        return;
    }
    if (m_state == State::Preparing) {
        m_waiting << text;
        return;
    }
    m_queue->push(text);
}

void TypingController::onLineDone(const QString& text, const TypingOutcome& outcome) {
    LoggerUtils::d(QStringLiteral("typed line:") + statusName(outcome.status) + QStringLiteral(", ") +
                   QString::number(outcome.typed) + QStringLiteral("/") + QString::number(text.size()) +
                   (outcome.detail.isEmpty() ? QString() : QStringLiteral(", ") + outcome.detail));
    const S s = S::current();
    // Typed and OwnWindow need no message, nor does a line stopped before its first character. A
    // line stopped partway leaves a fragment in the other window, so it gets the incomplete hint,
    // like Failed and Unavailable.
    switch (outcome.status) {
    case TypingStatus::Typed:
    case TypingStatus::OwnWindow:
        return;
    case TypingStatus::Unsupported:
        UIUtils::showToast(s.hint_typing_unsupported(firstWords(text)));
        return;
    case TypingStatus::Stopped:
        if (outcome.typed == 0) {
            return;
        }
        break;
    case TypingStatus::Failed:
        break;
    case TypingStatus::Unavailable:
        // The desktop's session ended (closed by the user, or the display went away): ask again
        // for the lines to come; this one stays in the text area.
        if (m_state == State::On) {
            // This moves the state away from On, so further lines lost the same way do not each
            // start another prepare(). Lines still in the queue are dropped with it.
            apply(true);
        }
        break;
    }
    UIUtils::showToast(s.hint_typing_incomplete(firstWords(text)));
}

QString TypingController::typedText(const QString& appended, AfterTypedLine after) {
    switch (after) {
    case AfterTypedLine::Space:
        return appended;
    case AfterTypedLine::NewLine: {
        const QString line = BleFrames::trimWhiteSpace(appended);
        // A line that trims to nothing gets no line break, so a blank line does not type a lone
        // one.
        return line.isEmpty() ? line : line + QLatin1Char('\n');
    }
    case AfterTypedLine::Nothing:
        return BleFrames::trimWhiteSpace(appended);
    }
    return appended;
}

QString TypingController::firstWords(const QString& text) {
    constexpr int kMaxWords = 6;
    constexpr qsizetype kMaxUnits = 40;
    // simplified() leaves single spaces between words, so the sixth space ends the sixth word. "a
    // b c d e f g" is cut at index 11 to "a b c d e f" plus an ellipsis, while exactly six words
    // have five spaces and stay whole. The 40-unit limit then catches long words.
    const QString line = BleFrames::trimWhiteSpace(text).simplified();
    qsizetype end = line.size();
    int words = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char(' ') && ++words == kMaxWords) {
            end = i;
            break;
        }
    }
    end = qMin(end, kMaxUnits);
    if (end < line.size() && end > 0 && line.at(end - 1).isHighSurrogate()) {
        --end; // never half a character
    }
    return end < line.size() ? line.left(end) + QChar(0x2026) : line;
}

// The inverse of fromSettingName(): the two must change together, or a stored choice would be read
// back as Space.
QString TypingController::settingName(AfterTypedLine after) {
    switch (after) {
    case AfterTypedLine::NewLine:
        return QString::fromLatin1(CacheInfo::kAfterLineNewLine);
    case AfterTypedLine::Nothing:
        return QString::fromLatin1(CacheInfo::kAfterLineNone);
    case AfterTypedLine::Space:
        break;
    }
    return QString::fromLatin1(CacheInfo::kAfterLineSpace);
}

AfterTypedLine TypingController::fromSettingName(const QString& name) {
    if (name == QLatin1String(CacheInfo::kAfterLineNewLine)) {
        return AfterTypedLine::NewLine;
    }
    if (name == QLatin1String(CacheInfo::kAfterLineNone)) {
        return AfterTypedLine::Nothing;
    }
    // A name that matches neither, such as an unknown one, also gives Space, so reading the
    // setting always yields a usable choice.
    return AfterTypedLine::Space;
}
