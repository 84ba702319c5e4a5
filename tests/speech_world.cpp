/*
 * Points ALSA and speech-dispatcher at files under HOME, finds and ends the server through its pid
 * file, and reads back the audio that was produced. setUp() has to come first, because it fills
 * the two folder paths from which the pid and sink methods build theirs. To measure one utterance,
 * a caller notes sinkSize(), lets the speech run, then passes that offset to sinkSince() and the
 * bytes to loudness(). SpeechEvents works apart from this: it hooks into a plugin and turns its
 * callbacks into lists that a test can inspect.
 */
#include "tests/speech_world.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <csignal>

namespace {

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool gone(qint64 pid) {
    // Signal 0 delivers nothing and only checks that the process exists. A failure other than
    // ESRCH, such as EPERM, means there is still a process with this id, so it does not count as
    // gone.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

bool SpeechWorld::setUp() {
    const QString world = qEnvironmentVariable("QUILLHUB_TEST_WORLD");
    m_home = qEnvironmentVariable("HOME");
    m_runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset HOME or XDG_RUNTIME_DIR reads as empty and fails the prefix test too, so nothing
    // has been written when this returns.
    if (world.isEmpty() || !m_home.startsWith(world) || !m_runtime.startsWith(world)) {
        m_error = QStringLiteral("run through tests/run_isolated.sh: the set-up writes into HOME");
        return false;
    }
    // The file plugin copies the samples into out.raw while its null slave discards them, so
    // playback needs no sound card.
    const QByteArray asound = "pcm.!default { type file slave.pcm \"null\" file \"" +
                              QFile::encodeName(m_home) + "/out.raw\" format \"raw\" }\n";
    QFile system(QStringLiteral("/etc/speech-dispatcher/speechd.conf"));
    if (!system.open(QIODevice::ReadOnly)) {
        m_error =
            QStringLiteral("speech-dispatcher is not installed (no /etc/speech-dispatcher/speechd.conf)");
        return false;
    }
    QByteArray conf = system.readAll();
    // Added to a copy of the installed configuration, so its other settings stay in force. The
    // leading newline keeps the directive on its own line even if that file ends without one.
    conf.append("\nAudioOutputMethod \"alsa\"\n");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", m_home + QStringLiteral("/.config"));
    if (!writeFile(m_home + QStringLiteral("/.asoundrc"), asound) ||
        !writeFile(config + QStringLiteral("/speech-dispatcher/speechd.conf"), conf)) {
        m_error = QStringLiteral("cannot write the speech set-up into HOME");
        return false;
    }
    return true;
}

qint64 SpeechWorld::serverPid() const {
    QFile file(m_runtime + QStringLiteral("/speech-dispatcher/pid/speech-dispatcher.pid"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const qint64 pid = file.readAll().trimmed().toLongLong();
    // A pid file can outlive its server, so the process is checked as well. Text that is not a
    // number parses as 0, and the test for a positive value matters because kill() treats 0 and
    // negative ids as process groups.
    return pid > 0 && !gone(pid) ? pid : 0;
}

bool SpeechWorld::killServer() {
    const qint64 pid = serverPid();
    if (pid == 0 || ::kill(pid_t(pid), SIGKILL) != 0) {
        return false;
    }
    QDeadlineTimer deadline(5000);
    // kill() returns before the process has disappeared, so its end is polled every 10 ms for up
    // to 5 seconds.
    while (!gone(pid) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    return gone(pid);
}

void SpeechWorld::endServer() {
    const qint64 pid = serverPid();
    if (pid == 0) {
        return;
    }
    // SIGTERM lets it stop its synthesizer modules; SIGKILL if it will not go.
    ::kill(pid_t(pid), SIGTERM);
    QDeadlineTimer deadline(3000);
    while (!gone(pid) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    if (!gone(pid)) {
        ::kill(pid_t(pid), SIGKILL);
    }
}

qint64 SpeechWorld::sinkSize() const {
    return QFileInfo(m_home + QStringLiteral("/out.raw")).size();
}

QByteArray SpeechWorld::sinkSince(qint64 from) const {
    QFile file(m_home + QStringLiteral("/out.raw"));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) {
        return {};
    }
    return file.readAll();
}

double SpeechWorld::loudness(const QByteArray& audio) {
    // Two bytes make one sample, so an odd trailing byte is ignored. Fewer than two bytes count as
    // silence, which also avoids dividing by zero below.
    const qsizetype samples = audio.size() / 2;
    if (samples == 0) {
        return 0;
    }
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        // The low byte comes first: FE FF becomes 0xFFFE, which is -2 as a signed sample. Going
        // through quint8 stops a negative char from spreading its sign bit over the other byte.
        const auto sample = qint16(quint16(quint8(audio[2 * i])) | quint16(quint8(audio[2 * i + 1])) << 8);
        sum += double(sample) * double(sample);
    }
    // For the samples 300 and -400 the sum is 250000, the mean 125000 and the result about 353.6.
    return std::sqrt(sum / double(samples));
}

// The handlers hold copies of the local lambda, and through it this object's address, so the
// object must stay alive and in place for as long as the plugin can call them.
void SpeechEvents::attach(TextToSpeechPlugin& plugin) {
    const auto record = [this](const QString& name) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            offUiThread = true;
        }
        names.append(name);
    };
    plugin.setStartHandler([record] { record(QStringLiteral("start")); });
    plugin.setCompletionHandler([record] { record(QStringLiteral("completion")); });
    plugin.setPauseHandler([record] { record(QStringLiteral("pause")); });
    plugin.setContinueHandler([record] { record(QStringLiteral("continue")); });
    plugin.setCancelHandler([record] { record(QStringLiteral("cancel")); });
    plugin.setErrorHandler([this, record](const QString& message) {
        // The detail is stored before the name, so an "error" entry in names already has its
        // message in errors.
        errors.append(message);
        record(QStringLiteral("error"));
    });
    plugin.setProgressHandler([this, record](const QString& text, int start, int end, const QString& word) {
        progress.append(Progress{text, start, end, word});
        record(QStringLiteral("progress"));
    });
}

// offUiThread is not reset here: once a callback has come from another thread, the flag stays set.
void SpeechEvents::clear() {
    names.clear();
    errors.clear();
    progress.clear();
}

QStringList SpeechEvents::changes() const {
    QStringList changes = names;
    changes.removeAll(QStringLiteral("progress"));
    return changes;
}
