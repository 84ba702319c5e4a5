#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "ui/base/app_export.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QTimer;

class BLEResultProvider;
class S;
class TypingQueue;

// What follows each typed line.
enum class AfterTypedLine {
    Space, // as the text area: one space after a line of a spaced language, nothing after Japanese or Chinese
    NewLine, // the Enter key
    Nothing,
};

// Types each line the pen sends into the window the user works in, besides keeping it in the text
// area as always: the user's switch and its setting, the desktop's typing method (a plug-in), the
// queue that types off the UI thread, and what the user is told when a line could not be typed.
//
// It never types into the program's own windows: while one of them has the focus a line goes to
// the text area only. Lines are typed whole and in order; a line cut off partway, or not typed
// because the desktop cannot type some of its characters, is named in a toast by its first words.
//
// A line that ends with a word broken by a hyphen is typed without that hyphen and its separator:
// they are held back until the next line shows whether the word goes on (then they are typed as
// the text area joined them: dropped, or the hyphen alone) or until kHoldBack has passed.
class APP_EXPORT TypingController : public QObject {
    Q_OBJECT
public:
    enum class State {
        Off,
        Preparing,   // switched on; the desktop is being asked (consent, permission)
        On,          // lines are typed
        Unavailable, // switched on, but the desktop gives no way to type or the user said no: see reason()
    };

    explicit TypingController(QObject* parent = nullptr);
    ~TypingController() override;

    // Types the lines this holder receives from now on.
    void attach(BLEResultProvider* lines);
    // Reads the stored switch and setting and applies them (switches on when it was on).
    void restore();

    // The user's switch: stored, then applied. Switching on while Unavailable asks the desktop again.
    void setSwitchedOn(bool on);
    // On or Preparing: what the switch shows.
    bool switchedOn() const { return m_state == State::On || m_state == State::Preparing; }
    State state() const { return m_state; }
    // Why typing is not possible while Unavailable.
    TypingAvailability reason() const { return m_reason; }
    // The message for the user that says why, in the language of `s`; "" when there is nothing to say.
    QString reasonMessage(const S& s) const;

    void setAfterLine(AfterTypedLine after);
    AfterTypedLine afterLine() const { return m_after; }

    // Whether one of the program's own windows has the focus. Follows the application's state;
    // a test on a platform without real focus sets it.
    void setOwnWindowFocused(bool focused);
    bool ownWindowFocused() const;

    TypingQueue* queue() const { return m_queue; }

    // What is typed for a text the text area received (`appended`, separator included).
    static QString typedText(const QString& appended, AfterTypedLine after);
    // The first words of `text` for a toast: at most 6 words and 40 characters, "…" when cut.
    static QString firstWords(const QString& text);
    // The stored name of a setting and back ("space", "newline", "none"; anything else is Space).
    static QString settingName(AfterTypedLine after);
    static AfterTypedLine fromSettingName(const QString& name);

    static constexpr std::chrono::milliseconds kHoldBack{3000};

Q_SIGNALS:
    void stateChanged();
    void afterLineChanged();

private:
    void apply(bool on);
    void setState(State state, TypingAvailability reason = TypingAvailability::Ready);
    void onAppended(const QString& text);
    void onLineDone(const QString& text, const TypingOutcome& outcome);
    void send(const QString& text);
    void sendHeldBack();

    std::shared_ptr<TextTypingPlugin> m_plugin;
    TypingQueue* m_queue;
    QPointer<BLEResultProvider> m_lines;
    State m_state = State::Off;
    TypingAvailability m_reason = TypingAvailability::Ready;
    AfterTypedLine m_after = AfterTypedLine::Space;
    // Bumped at each switch: a prepare() that answers after a newer switch is not applied.
    quint64 m_attempt = 0;
    // Lines that arrived while the desktop was being asked: typed once it said yes.
    QStringList m_waiting;
    // The hyphen and separator of a broken word at the end of the last line, not typed yet.
    QString m_heldBack;
    QTimer* m_holdTimer;
};
