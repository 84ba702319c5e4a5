#pragma once

#include "plugins/api/text_typing_plugin.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Records every text App has typed "into the focused window", and the thread it was typed on, and
// answers as the test says: ready or not (and why), a failure midway through a given line, a
// pace per text. Thread-safe: type() runs on App's typing thread while the test reads on its own.
class FakeTextTyping : public TextTypingPlugin {
public:
    QString methodName() const override { return QStringLiteral("fake"); }
    QCoro::Task<TypingReadiness> prepare() override;
    TypingOutcome type(const QString& text, std::stop_token stop) override;
    void release() override;

    // What prepare() answers from now on.
    void setReadiness(TypingReadiness readiness);
    // Every text typed whole or in part, in order: what "arrived" in the focused window.
    QStringList typed() const;
    // The texts type() was asked to type, in order (a failed one as asked, whole).
    QStringList asked() const;
    int prepareCount() const { return m_prepares.load(); }
    int releaseCount() const { return m_releases.load(); }
    // True when any type() ran on `thread`.
    bool typedOn(std::thread::id thread) const;
    // The largest number of type() calls that ran at once.
    int mostAtOnce() const { return m_mostAtOnce.load(); }

    // The next text that contains `marker` is cut off after `typedUnits` units and answers `status`.
    void failOn(const QString& marker, qsizetype typedUnits, TypingStatus status = TypingStatus::Failed);
    // prepare() answers after this long (the user reading the desktop's consent dialog).
    void setPrepareDelay(std::chrono::milliseconds delay);
    // Each type() takes this long (in small steps, so a stop is seen at once).
    void setPace(std::chrono::milliseconds perText);
    // While held, type() waits before it sends anything: the test fills the queue meanwhile.
    void hold();
    void letGo();

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_released;
    TypingReadiness m_readiness{TypingAvailability::Ready, QStringLiteral("fake ready")};
    QStringList m_typed;
    QStringList m_asked;
    QList<std::thread::id> m_threads;
    QString m_failMarker;
    qsizetype m_failAfter = 0;
    TypingStatus m_failStatus = TypingStatus::Failed;
    std::chrono::milliseconds m_pace{0};
    std::chrono::milliseconds m_prepareDelay{0};
    bool m_held = false;
    std::atomic<int> m_prepares{0};
    std::atomic<int> m_releases{0};
    std::atomic<int> m_running{0};
    std::atomic<int> m_mostAtOnce{0};
};
