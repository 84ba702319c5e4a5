/*
 * Plays a sample text to a subscribed central, one line per timer tick. Each tick first reads the
 * commands written since the last one, then sends a line if someone listens, and finally arms the
 * single-shot timer again, so the pen goes on listening after the last line.
 */
#include "plugins/sim/sample_pen.h"

#include "plugins/sim/sample_text.h"

#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

SamplePen::SamplePen()
    : m_context(std::make_unique<QObject>()) {
    m_timer = new QTimer(m_context.get());
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &QTimer::timeout, m_context.get(), [this] { sendNextLine(); });
    scheduleNextLine();
}

SamplePen::~SamplePen() = default;

void SamplePen::setPace(std::chrono::milliseconds shortest, std::chrono::milliseconds longest) {
    // A longest pause below the shortest is raised to it: (500, 200) means a fixed 500 ms. The
    // unsigned span in scheduleNextLine() relies on this.
    m_shortest = shortest;
    m_longest = std::max(shortest, longest);
    scheduleNextLine();
}

void SamplePen::scheduleNextLine() {
    const auto span = static_cast<quint32>((m_longest - m_shortest).count());
    // bounded() excludes its upper end, so a span of 1000 draws 0 to 1000.
    const auto extra = span == 0 ? 0 : QRandomGenerator::global()->bounded(span + 1);
    m_timer->start(m_shortest + std::chrono::milliseconds(extra));
}

void SamplePen::sendNextLine() {
    // The program tells the pen its scan language with writes; they are only read here, so
    // they are taken out of the record as they come.
    for (const QByteArray& value : writtenValues()) {
        m_commands += value;
    }
    clearWrites();
    const QString language = scanLanguageFromCommands(m_commands, m_scanLanguage);
    // Compares the lines, not the identifiers: going from "de-DE" to "de-AT" does not restart the
    // text.
    if (sampleTextLines(language) != sampleTextLines(m_scanLanguage)) {
        // Told another language: the sample starts over in it.
        m_nextLine = 0;
    }
    m_scanLanguage = language;
    // Keeps the last command, so that an identifier split over two writes is completed by the next
    // one.
    const qsizetype last = m_commands.lastIndexOf("langId:");
    m_commands = last < 0 ? QByteArray() : m_commands.mid(last);

    if (!isSubscribed()) {
        // A new connection hears the text from its start.
        if (m_wasSubscribed) {
            m_nextLine = 0;
        }
        m_wasSubscribed = false;
    } else {
        m_wasSubscribed = true;
        const QStringList lines = sampleTextLines(m_scanLanguage);
        // A line that sendFrame() refuses is tried again at the next tick.
        if (m_nextLine < lines.size() && sendFrame(lines.at(m_nextLine))) {
            ++m_nextLine;
        }
    }
    scheduleNextLine();
}

QString SamplePen::statusNote(const QString& languageCode) const {
    if (languageCode == QLatin1String("de")) {
        return QStringLiteral("Simulierter Stift");
    }
    if (languageCode == QLatin1String("fr")) {
        return QStringLiteral("Stylo simulé");
    }
    if (languageCode == QLatin1String("es")) {
        return QStringLiteral("Bolígrafo simulado");
    }
    if (languageCode == QLatin1String("it")) {
        return QStringLiteral("Penna simulata");
    }
    if (languageCode == QLatin1String("ja")) {
        return QStringLiteral("シミュレーションのペン");
    }
    return QStringLiteral("Simulated pen");
}
