#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// Where App's files live and how they are written. Every operation that can fail
// gives a Result: its value, or the text of what went wrong. None throws.
class APP_EXPORT FileUtils {
public:
    // The user's documents folder, without a trailing separator; "" when unknown.
    static QCoro::Task<QString> getFileDir();
    // The same, synchronously and from any thread.
    static QString documentsDirectory();

    // The log's day file, its path and its line: see LogFile, which does the work.
    static Result<QString> loggerToTXT(const QString& message, const QDateTime& loggedAt);
    static QString logFilePath(const QString& documentsDirectory, int dayOfMonth);
    static QByteArray logFileLine(const QTime& time, const QString& message);

    // The folder holding the running executable, symbolic links resolved; "" when unknown.
    static QCoro::Task<QString> getInstallationDirectory();

    // A fresh name for an exported file: milliseconds since 1970 (13 digits today),
    // four random digits from 1000 to 9999, then `extension` with its dot.
    static QString getFileName(const QString& extension);

    // A new export file in `folder`, made empty and exclusively under a fresh name
    // (getFileName), drawn again while the name is taken: one export never
    // replaces another. Creates the folder. Logs nothing: each export says in its
    // own lines that it got no file. Gives the file's path, or why no file could be made.
    static Result<QString> makeExportFile(const QString& folder, const QString& extension);

    // Replaces the whole file at `path` with the UTF-8 bytes of `content`, creating
    // missing folders. Completes with `path`, or a failure (also for an empty path).
    // The bytes go to a temporary file that replaces the old one only when complete,
    // and the disk work runs off the UI thread.
    static QCoro::Task<Result<QString>> writeToPath(QString path, QString content);

    // Writes `bytes` to `path` all or nothing (QSaveFile), creating missing parent
    // folders. A failure says what went wrong; the old file is then untouched. Any thread.
    static Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);

    // Saves `text` as UTF-8, unchanged, in a new .txt file in the application
    // folder. Completes with the file's path, or a failure (nothing is left behind).
    static QCoro::Task<Result<QString>> textToTXT(QString text);

    // Saves `text` as an A4 PDF in a new .pdf file in the application folder, set
    // in the font for the scan language `langId` (see PdfExport). The layout and
    // the writing run on a worker thread. Completes with the path, or a failure.
    static QCoro::Task<Result<QString>> textToPDF(QString langId, QString text);
    // The sentence pieces of `text`: each runs up to and including one of . ? ! 。 ？ ！
    // The rest after the last terminator is a piece too, unless it is one white-space character.
    static QList<QString> _splitSentence(const QString& text);

    // Saves `text` as an RTF document in a new .rtf file in the application
    // folder; the host writes the document. Completes with the path, or a failure.
    static QCoro::Task<Result<QString>> textToRTF(QString text);

    // Hands an existing file to the application the desktop associates with it.
    // A failure when the file does not exist or the desktop refused.
    static QCoro::Task<Result<void>> openFile(QString path);
    // Opens a PDF shipped with the application through its copy <app folder>/<name>.pdf,
    // made from `asset` the first time. The outcome shows only in the log.
    static QCoro::Task<void> openAssetsPDF(QString name, QString asset);
    // Opens the maker's website in the default browser; a failure when there is
    // no browser for it (logged) or the browser refused.
    static QCoro::Task<Result<void>> openURL();

    // <documents>/ORBIwand (AppFolder)
    static QString appFolder(const QString& documentsDirectory);
};
