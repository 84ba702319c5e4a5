#pragma once

#include "plugins/api/text_typing_plugin.h"
#include "ui/base/app_export.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The lines waiting to be typed into the window the user works in, typed one after another on a
// thread of their own: the UI thread never waits for a key, and a line that arrives while another
// is being typed waits for it to end, so two lines never interleave.
//
// Every call is made on the thread the queue lives in (the UI thread), and lineDone is emitted there.
class APP_EXPORT TypingQueue : public QObject {
    Q_OBJECT
public:
    explicit TypingQueue(QObject* parent = nullptr);
    // Stops the line being typed, drops the waiting ones and ends the thread.
    ~TypingQueue() override;

    // The method that types; null types nothing (each line ends Unavailable).
    void setTyper(std::shared_ptr<TextTypingPlugin> typer);
    // Queues `text` behind the lines already waiting.
    void push(const QString& text);
    // Drops the waiting lines and stops the one being typed (it ends Stopped, with what was typed).
    void clear();
    // While true (one of the program's own windows has the focus) a line whose turn comes is not
    // typed: it ends OwnWindow. Read by the typing thread at each line.
    void setOwnWindowFocused(bool focused) { m_ownWindowFocused.store(focused); }
    bool ownWindowFocused() const { return m_ownWindowFocused.load(); }
    // Lines queued and not yet ended, the one being typed included.
    int pending() const;

Q_SIGNALS:
    // One line ended, in the order they were pushed. After a clear() only the line cut off partway
    // is still reported (Stopped, with what was typed).
    void lineDone(const QString& text, const TypingOutcome& outcome);
    // The last pending line ended.
    void drained();

private:
    struct Line {
        QString text;
        quint64 generation = 0;
    };
    void run(std::stop_token stop);
    void report(const QString& text, const TypingOutcome& outcome, quint64 generation);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Line> m_lines;
    std::shared_ptr<TextTypingPlugin> m_typer;
    // Stops the line being typed without ending the thread; replaced at each clear().
    std::stop_source m_lineStop;
    // Lines pushed before a clear() belong to an older generation: their ends are not reported.
    quint64 m_generation = 0;
    int m_pending = 0;
    std::atomic<bool> m_ownWindowFocused{false};
    std::jthread m_thread;
};
