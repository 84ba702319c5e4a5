#include "ui/storage/file_utils.h"

#include "plugins/api/directories_plugin.h"
#include "plugins/api/url_opener_plugin.h"
#include "ui/base/app_folder.h"
#include "ui/base/app_runtime.h"
#include "ui/base/app_settings.h"
#include "ui/base/clock.h"
#include "ui/log/log_file.h"
#include "ui/log/logger_utils.h"
#include "ui/pdf/pdf_export.h"
#include "ui/storage/channel_utils.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent>

#include <stdexcept>

QCoro::Task<QString> FileUtils::getFileDir() {
    co_return documentsDirectory();
}

QString FileUtils::documentsDirectory() {
    return AppFolder::documentsDirectory();
}

QString FileUtils::logFilePath(const QString& documentsDirectory, int dayOfMonth) {
    return LogFile::path(documentsDirectory, dayOfMonth);
}

QByteArray FileUtils::logFileLine(const QTime& time, const QString& message) {
    return LogFile::line(time, message);
}

QString FileUtils::loggerToTXT(const QString& message, const QDateTime& loggedAt) {
    return LogFile::append(message, loggedAt);
}

QCoro::Task<QString> FileUtils::getInstallationDirectory() {
    const auto directories = AppRuntime::plugin<DirectoriesPlugin>();
    co_return directories ? directories->executableDirectory() : QString();
}

QString FileUtils::getFileName(const QString& extension) {
    const quint32 draw = QRandomGenerator::global()->bounded(1000U, 10000U);
    return QString::number(Clock::currentMSecsSinceEpoch()) + QString::number(draw) + extension;
}

QString FileUtils::writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the folder %1").arg(folder);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // Qt 6.4's commit() overlooks a failure of the final flush (a full disk ends in an
    // empty file and success), so the bytes are flushed and checked here first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

namespace {

// How a file write ended, as every export logs it: "<what> failed: <error>" or "<what> success:<path>".
// Gives what the export completes with: the path, or "" on failure.
QString writeOutcome(const QString& what, const QString& path, const QString& error) {
    if (!error.isEmpty()) {
        LoggerUtils::d(what + QStringLiteral(" failed: ") + error);
        return QString();
    }
    LoggerUtils::d(what + QStringLiteral(" success:") + path);
    return path;
}

} // namespace

QCoro::Task<QString> FileUtils::writeToPath(QString path, QString content) {
    if (path.isEmpty()) {
        co_return QString();
    }
    LoggerUtils::d(QLatin1Char('\'') + LoggerUtils::excerpt(content) + QStringLiteral("' write to path:") +
                   path);
    // QSaveFile syncs the file to disk before the rename; that wait belongs on a worker.
    // (The future is a named local: GCC 12 mishandles temporaries inside a co_await expression.)
    QFuture<QString> writing = QtConcurrent::run(writeFileAtomically, path, content.toUtf8());
    const QString error = co_await writing;
    co_return writeOutcome(QStringLiteral("write to path"), path, error);
}

QString FileUtils::appFolder(const QString& documentsDirectory) {
    return AppFolder::in(documentsDirectory);
}

FileUtils::NewFile FileUtils::makeExportFile(const QString& folder, const QString& extension) {
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return {QString(), QStringLiteral("cannot create the folder ") + folder};
    }
    // Two exports in one millisecond draw from 9,000 names; a few draws settle any clash.
    constexpr int kDraws = 16;
    QString error;
    for (int draw = 0; draw < kDraws; ++draw) {
        const QString path = folder + QLatin1Char('/') + getFileName(extension);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return {path, QString()};
        }
        error = file.errorString();
        if (!file.exists()) {
            break; // not a clash: the folder refuses new files
        }
    }
    return {QString(), error};
}

namespace {

// An export that failed leaves nothing behind, not even the empty file that held its name.
QString keepOnlyIfWritten(const QString& path, const QString& written) {
    if (written.isEmpty()) {
        QFile::remove(path);
    }
    return written;
}

// How an export that got no file says so. The lines differ between the formats and people look
// for them in their logs as they are, so each format keeps its own.
enum class NoFileLines {
    Export,       // "write txt failed: <why>"
    Create,       // "create export file failed: <why>"
    CreateNoFile, // the same, then "write rtf failed: no file"
};

// The steps every export starts with: a new file in the application folder of the documents
// folder, and the line "'<excerpt of text>' <what>:<path><detail>" that names it. "" when there is
// no documents folder (nothing logged: the log's day file has no place either) or no file.
QCoro::Task<QString> openExport(QString what, QString extension, QString text, QString detail,
                                NoFileLines noFile) {
    const QString documents = co_await FileUtils::getFileDir();
    if (documents.isEmpty()) {
        // Without a documents folder the path would start at the root of the disk.
        co_return QString();
    }
    // The host's RTF writer fills an existing file and creates no folders: the file is made here
    // for every format alike.
    const FileUtils::NewFile file = FileUtils::makeExportFile(FileUtils::appFolder(documents), extension);
    if (file.path.isEmpty()) {
        if (noFile == NoFileLines::Export) {
            // A read-only documents folder ends here: the export's own failure line says why.
            writeOutcome(what, QString(), file.failure);
        } else {
            LoggerUtils::d(QStringLiteral("create export file failed: ") + file.failure);
            if (noFile == NoFileLines::CreateNoFile) {
                LoggerUtils::d(what + QStringLiteral(" failed: no file"));
            }
        }
        co_return QString();
    }
    LoggerUtils::d(QLatin1Char('\'') + LoggerUtils::excerpt(text) + QStringLiteral("' ") + what +
                   QLatin1Char(':') + file.path + detail);
    co_return file.path;
}

} // namespace

QCoro::Task<QString> FileUtils::textToTXT(QString text) {
    const QString path = co_await openExport(QStringLiteral("write txt"), QStringLiteral(".txt"), text,
                                             QString(), NoFileLines::Export);
    if (path.isEmpty()) {
        co_return QString();
    }
    // All or nothing, off the UI thread: a 5 MB text must not stall the window,
    // and a full disk must not leave half an export behind.
    QFuture<QString> writing = QtConcurrent::run(writeFileAtomically, path, text.toUtf8());
    const QString error = co_await writing;
    co_return keepOnlyIfWritten(path, writeOutcome(QStringLiteral("write txt"), path, error));
}

QList<QString> FileUtils::_splitSentence(const QString& text) {
    QList<QString> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u'.':
        case u'?':
        case u'!':
        case u'\u3002': // 。
        case u'\uFF1F': // ？
        case u'\uFF01': // ！
            pieces.append(text.mid(start, i + 1 - start));
            start = i + 1;
            break;
        default:
            break;
        }
    }
    // The space the receiver puts after each scan must not become a paragraph of
    // its own, but a final letter is text and stays.
    const qsizetype rest = text.size() - start;
    if (rest >= 2 || (rest == 1 && !text.at(start).isSpace())) {
        pieces.append(text.mid(start));
    }
    return pieces;
}

namespace {

// Sets up the fonts, lays out and writes the PDF; "" on success, else the failure's description.
QString writePdf(const QString& langId, const QList<QString>& pieces, const QString& path) {
    try {
        const QByteArray bytes = PdfExport::render(pieces, PdfExport::loadFonts(langId));
        if (bytes.isEmpty()) {
            return QStringLiteral("the PDF writer produced no document");
        }
        return FileUtils::writeFileAtomically(path, bytes);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
}

} // namespace

QCoro::Task<QString> FileUtils::textToPDF(QString langId, QString text) {
    const QString path = co_await openExport(QStringLiteral("write pdf"), QStringLiteral(".pdf"), text,
                                             QStringLiteral(", lang:") + langId, NoFileLines::Create);
    if (path.isEmpty()) {
        co_return QString();
    }
    // A 300-page layout takes a while, and the first export reads its fonts: both run on a
    // worker and the window stays live.
    QFuture<QString> writing = QtConcurrent::run(writePdf, langId, _splitSentence(text), path);
    const QString error = co_await writing;
    co_return keepOnlyIfWritten(path, writeOutcome(QStringLiteral("write pdf"), path, error));
}

QCoro::Task<QString> FileUtils::textToRTF(QString text) {
    const QString path = co_await openExport(QStringLiteral("write rtf"), QStringLiteral(".rtf"), text,
                                             QString(), NoFileLines::CreateNoFile);
    if (path.isEmpty()) {
        co_return QString();
    }
    const bool written = co_await ChannelUtils::textToRTF(path, text);
    co_return keepOnlyIfWritten(path, written ? path : QString());
}

QCoro::Task<bool> FileUtils::openFile(QString path) {
    LoggerUtils::d(QStringLiteral("open file path: ") + path + QStringLiteral(" exist: ") +
                   LoggerUtils::boolText(QFileInfo::exists(path)));
    const QUrl url = QUrl::fromLocalFile(path);
    if (!QFileInfo::exists(url.toLocalFile())) {
        co_return false;
    }
    const auto opener = AppRuntime::plugin<UrlOpenerPlugin>();
    co_return opener && opener->open(url);
}

QCoro::Task<void> FileUtils::openAssetsPDF(QString name, QString asset) {
    QString failure;
    try {
        const QString documents = co_await getFileDir();
        if (documents.isEmpty()) {
            // Without a documents folder the copy would land at the root of the disk.
            throw std::runtime_error("no documents folder");
        }
        const QString local = appFolder(documents) + QLatin1Char('/') + name + QStringLiteral(".pdf");
        LoggerUtils::d(QStringLiteral("open local pdf:") + local);
        if (co_await openFile(local)) {
            LoggerUtils::d(QStringLiteral("open local pdf success"));
            co_return;
        }
        LoggerUtils::d(QStringLiteral("write local pdf:") + asset);
        QFile source(QStringLiteral(":/") + asset);
        if (!source.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(source.errorString().toStdString());
        }
        // Whole or not at all: a half copy would be reused for good, since an
        // existing copy is never compared with the asset again.
        QFuture<QString> writing = QtConcurrent::run(writeFileAtomically, local, source.readAll());
        const QString error = co_await writing;
        if (!error.isEmpty()) {
            throw std::runtime_error(error.toStdString());
        }
        if (co_await openFile(local)) {
            LoggerUtils::d(QStringLiteral("open local pdf success"));
            co_return;
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        LoggerUtils::d(QStringLiteral("open assets pdf error:") + failure + QStringLiteral(", url:") + asset);
    }
    LoggerUtils::d(QStringLiteral("open assets pdf failed:") + asset);
}

QCoro::Task<bool> FileUtils::openURL() {
    const QString address = AppSettings::websiteAddress();
    const QUrl url(address);
    const auto opener = AppRuntime::plugin<UrlOpenerPlugin>();
    if (opener && url.isValid() && opener->canOpen(url)) {
        co_return opener->open(url);
    }
    LoggerUtils::d(QStringLiteral("open url failed:") + address);
    co_return false;
}
