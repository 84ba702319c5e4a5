#pragma once

#include "plugins/sim/sim_pen_export.h"
#include "plugins/sim/simulated_pen.h"

#include <QString>

#include <chrono>
#include <memory>

class QObject;
class QTimer;

// The simulated pen of "Try without a pen" (quillhub --simulated-pen): a pen always
// in reach that, while a central listens to it, sends a short sample text one line
// at a time at a person's scanning pace, in the scan language the program told it
// last (English where there is no sample in that language). It sends the text once
// per connection, and again from its start when told a language with another sample,
// and says in the link's status that it is simulated.
class SIM_PEN_EXPORT SamplePen : public SimulatedPen {
public:
    SamplePen();
    ~SamplePen() override;

    // The time between two lines is drawn anew for each line from [shortest, longest].
    void setPace(std::chrono::milliseconds shortest, std::chrono::milliseconds longest);
    // The scan language the program set last ("" until it sent one).
    QString scanLanguage() const { return m_scanLanguage; }
    // How many lines of the sample went out on the current connection.
    int linesSent() const { return m_nextLine; }

    QString statusNote(const QString& languageCode) const override;

    static constexpr std::chrono::milliseconds kShortestPause{2000};
    static constexpr std::chrono::milliseconds kLongestPause{3000};

private:
    void scheduleNextLine();
    void sendNextLine();

    std::unique_ptr<QObject> m_context;
    QTimer* m_timer = nullptr;
    std::chrono::milliseconds m_shortest = kShortestPause;
    std::chrono::milliseconds m_longest = kLongestPause;
    QString m_scanLanguage;
    QByteArray m_commands; // the written command bytes not yet taken apart
    int m_nextLine = 0;
    bool m_wasSubscribed = false;
};
