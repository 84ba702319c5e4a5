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

Result<QString> FileUtils::loggerToTXT(const QString& message, const QDateTime& loggedAt) {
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

Result<void> FileUtils::writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return Result<void>::failure(QStringLiteral("cannot create the folder %1").arg(folder));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Result<void>::failure(file.errorString());
    }
    // Qt 6.4's commit() overlooks a failure of the final flush (a full disk ends in an
    // empty file and success), so the bytes are flushed and checked here first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Result<void>::failure(error);
    }
    if (!file.commit()) {
        return Result<void>::failure(file.errorString());
    }
    return Result<void>::success();
}

namespace {

// How a file write ended, as every export logs it: "<what> failed: <error>" or "<what> success:<path>".
// Gives what the export completes with: the path, or the write's failure.
Result<QString> writeOutcome(const QString& what, const QString& path, const Result<void>& written) {
    if (!written) {
        LoggerUtils::d(what + QStringLiteral(" failed: ") + written.error());
        return Result<QString>::failure(written.error());
    }
    LoggerUtils::d(what + QStringLiteral(" success:") + path);
    return path;
}

} // namespace

QCoro::Task<Result<QString>> FileUtils::writeToPath(QString path, QString content) {
    if (path.isEmpty()) {
        co_return Result<QString>::failure(QStringLiteral("no path"));
    }
    LoggerUtils::d(QLatin1Char('\'') + LoggerUtils::excerpt(content) + QStringLiteral("' write to path:") +
                   path);
    // QSaveFile syncs the file to disk before the rename; that wait belongs on a worker.
    // (The future is a named local: GCC 12 mishandles temporaries inside a co_await expression.)
    QFuture<Result<void>> writing = QtConcurrent::run(writeFileAtomically, path, content.toUtf8());
    const Result<void> written = co_await writing;
    co_return writeOutcome(QStringLiteral("write to path"), path, written);
}

QString FileUtils::appFolder(const QString& documentsDirectory) {
    return AppFolder::in(documentsDirectory);
}

Result<QString> FileUtils::makeExportFile(const QString& folder, const QString& extension) {
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return Result<QString>::failure(QStringLiteral("cannot create the folder ") + folder);
    }
    // Two exports in one millisecond draw from 9,000 names; a few draws settle any clash.
    constexpr int kDraws = 16;
    QString error;
    for (int draw = 0; draw < kDraws; ++draw) {
        const QString path = folder + QLatin1Char('/') + getFileName(extension);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return path;
        }
        error = file.errorString();
        if (!file.exists()) {
            break; // not a clash: the folder refuses new files
        }
    }
    return Result<QString>::failure(error);
}

namespace {

// An export that failed leaves nothing behind, not even the empty file that held its name.
Result<QString> keepOnlyIfWritten(const QString& path, Result<QString> written) {
    if (!written) {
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
// folder, and the line "'<excerpt of text>' <what>:<path><detail>" that names it. A failure when
// there is no documents folder (not logged: the log's day file has no place either) or no file.
QCoro::Task<Result<QString>> openExport(QString what, QString extension, QString text, QString detail,
                                        NoFileLines noFile) {
    const QString documents = co_await FileUtils::getFileDir();
    if (documents.isEmpty()) {
        // Without a documents folder the path would start at the root of the disk.
        co_return Result<QString>::failure(QStringLiteral("no documents folder"));
    }
    // The host's RTF writer fills an existing file and creates no folders: the file is made here
    // for every format alike.
    const Result<QString> file = FileUtils::makeExportFile(FileUtils::appFolder(documents), extension);
    if (!file) {
        if (noFile == NoFileLines::Export) {
            // A read-only documents folder ends here: the export's own failure line says why.
            LoggerUtils::d(what + QStringLiteral(" failed: ") + file.error());
        } else {
            LoggerUtils::d(QStringLiteral("create export file failed: ") + file.error());
            if (noFile == NoFileLines::CreateNoFile) {
                LoggerUtils::d(what + QStringLiteral(" failed: no file"));
            }
        }
        co_return file;
    }
    LoggerUtils::d(QLatin1Char('\'') + LoggerUtils::excerpt(text) + QStringLiteral("' ") + what +
                   QLatin1Char(':') + file.value() + detail);
    co_return file;
}

} // namespace

QCoro::Task<Result<QString>> FileUtils::textToTXT(QString text) {
    const Result<QString> opened = co_await openExport(QStringLiteral("write txt"), QStringLiteral(".txt"),
                                                       text, QString(), NoFileLines::Export);
    if (!opened) {
        co_return opened;
    }
    const QString path = opened.value();
    // All or nothing, off the UI thread: a 5 MB text must not stall the window,
    // and a full disk must not leave half an export behind.
    QFuture<Result<void>> writing = QtConcurrent::run(writeFileAtomically, path, text.toUtf8());
    const Result<void> written = co_await writing;
    co_return keepOnlyIfWritten(path, writeOutcome(QStringLiteral("write txt"), path, written));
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

// Sets up the fonts, lays out and writes the PDF; a failure says which of them went wrong.
Result<void> writePdf(const QString& langId, const QList<QString>& pieces, const QString& path) {
    const Result<PdfExport::Fonts> fonts = PdfExport::loadFonts(langId);
    if (!fonts) {
        return Result<void>::failure(fonts.error());
    }
    const QByteArray bytes = PdfExport::render(pieces, fonts.value());
    if (bytes.isEmpty()) {
        return Result<void>::failure(QStringLiteral("the PDF writer produced no document"));
    }
    return FileUtils::writeFileAtomically(path, bytes);
}

} // namespace

QCoro::Task<Result<QString>> FileUtils::textToPDF(QString langId, QString text) {
    const Result<QString> opened =
        co_await openExport(QStringLiteral("write pdf"), QStringLiteral(".pdf"), text,
                            QStringLiteral(", lang:") + langId, NoFileLines::Create);
    if (!opened) {
        co_return opened;
    }
    const QString path = opened.value();
    // A 300-page layout takes a while, and the first export reads its fonts: both run on a
    // worker and the window stays live.
    QFuture<Result<void>> writing = QtConcurrent::run(writePdf, langId, _splitSentence(text), path);
    const Result<void> written = co_await writing;
    co_return keepOnlyIfWritten(path, writeOutcome(QStringLiteral("write pdf"), path, written));
}

QCoro::Task<Result<QString>> FileUtils::textToRTF(QString text) {
    const Result<QString> opened = co_await openExport(QStringLiteral("write rtf"), QStringLiteral(".rtf"),
                                                       text, QString(), NoFileLines::CreateNoFile);
    if (!opened) {
        co_return opened;
    }
    const QString path = opened.value();
    const Result<void> written = co_await ChannelUtils::textToRTF(path, text);
    co_return keepOnlyIfWritten(path,
                                written ? Result<QString>(path) : Result<QString>::failure(written.error()));
}

QCoro::Task<Result<void>> FileUtils::openFile(QString path) {
    LoggerUtils::d(QStringLiteral("open file path: ") + path + QStringLiteral(" exist: ") +
                   LoggerUtils::boolText(QFileInfo::exists(path)));
    const QUrl url = QUrl::fromLocalFile(path);
    if (!QFileInfo::exists(url.toLocalFile())) {
        co_return Result<void>::failure(QStringLiteral("no such file"));
    }
    const auto opener = AppRuntime::plugin<UrlOpenerPlugin>();
    if (!opener || !opener->open(url)) {
        co_return Result<void>::failure(QStringLiteral("the desktop did not open the file"));
    }
    co_return Result<void>::success();
}

namespace {

// Opens <app folder>/<name>.pdf, copying it from `asset` first when the copy there does not open.
// True when it opened (logged), false when the copy was made but the desktop did not open it; a
// failure says why no copy could be made.
QCoro::Task<Result<bool>> openLocalCopy(QString name, QString asset) {
    const QString documents = co_await FileUtils::getFileDir();
    if (documents.isEmpty()) {
        // Without a documents folder the copy would land at the root of the disk.
        co_return Result<bool>::failure(QStringLiteral("no documents folder"));
    }
    const QString local = FileUtils::appFolder(documents) + QLatin1Char('/') + name + QStringLiteral(".pdf");
    LoggerUtils::d(QStringLiteral("open local pdf:") + local);
    const Result<void> openedAsIs = co_await FileUtils::openFile(local);
    if (openedAsIs) {
        LoggerUtils::d(QStringLiteral("open local pdf success"));
        co_return true;
    }
    LoggerUtils::d(QStringLiteral("write local pdf:") + asset);
    QFile source(QStringLiteral(":/") + asset);
    if (!source.open(QIODevice::ReadOnly)) {
        co_return Result<bool>::failure(source.errorString());
    }
    // Whole or not at all: a half copy would be reused for good, since an
    // existing copy is never compared with the asset again.
    QFuture<Result<void>> writing =
        QtConcurrent::run(FileUtils::writeFileAtomically, local, source.readAll());
    const Result<void> written = co_await writing;
    if (!written) {
        co_return Result<bool>::failure(written.error());
    }
    const Result<void> openedCopy = co_await FileUtils::openFile(local);
    if (openedCopy) {
        LoggerUtils::d(QStringLiteral("open local pdf success"));
        co_return true;
    }
    co_return false;
}

} // namespace

QCoro::Task<void> FileUtils::openAssetsPDF(QString name, QString asset) {
    const Result<bool> opened = co_await openLocalCopy(name, asset);
    if (opened && opened.value()) {
        co_return;
    }
    if (!opened) {
        LoggerUtils::d(QStringLiteral("open assets pdf error:") + opened.error() + QStringLiteral(", url:") +
                       asset);
    }
    LoggerUtils::d(QStringLiteral("open assets pdf failed:") + asset);
}

QCoro::Task<Result<void>> FileUtils::openURL() {
    const QString address = AppSettings::websiteAddress();
    const QUrl url(address);
    const auto opener = AppRuntime::plugin<UrlOpenerPlugin>();
    if (opener && url.isValid() && opener->canOpen(url)) {
        if (opener->open(url)) {
            co_return Result<void>::success();
        }
        co_return Result<void>::failure(QStringLiteral("the browser did not open ") + address);
    }
    LoggerUtils::d(QStringLiteral("open url failed:") + address);
    co_return Result<void>::failure(QStringLiteral("no browser for ") + address);
}
