#pragma once

#include "ui/app_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// Where App's files live and how they are written. Every operation that touches
// the disk reports failure as an empty result, never as an exception.
class APP_EXPORT FileUtils {
public:
    // The user's documents folder, without a trailing separator; "" when unknown.
    static QCoro::Task<QString> getFileDir();
    // The same, synchronously and from any thread.
    static QString documentsDirectory();

    // Appends the line for `message`, logged at `loggedAt` (local time), to that
    // day's log file and returns the file's path, or "" when nothing was
    // written. Synchronous; only the log writer calls it.
    static QString loggerToTXT(const QString& message, const QDateTime& loggedAt);

    // <documents>/ORBIwand/logger_<day>.txt, the day without a leading zero.
    static QString logFilePath(const QString& documentsDirectory, int dayOfMonth);
    // A line feed, then 9:5:7:42 (no leading zeros), two spaces and the message, as UTF-8.
    static QByteArray logFileLine(const QTime& time, const QString& message);

    // The folder holding the running executable, symbolic links resolved; "" when unknown.
    static QCoro::Task<QString> getInstallationDirectory();

    // A fresh name for an exported file: milliseconds since 1970 (13 digits today),
    // four random digits from 1000 to 9999, then `extension` with its dot.
    static QString getFileName(const QString& extension);

    // Replaces the whole file at `path` with the UTF-8 bytes of `content`, creating
    // missing folders. Completes with `path`, or "" on failure or for an empty path.
    // The bytes go to a temporary file that replaces the old one only when complete,
    // and the disk work runs off the UI thread.
    static QCoro::Task<QString> writeToPath(QString path, QString content);

    // Writes `bytes` to `path` all or nothing (QSaveFile), creating missing parent
    // folders. Returns "" on success, else a description of the failure. Any thread.
    static QString writeFileAtomically(const QString& path, const QByteArray& bytes);

    // Saves `text` as UTF-8, unchanged, in a new .txt file in the application
    // folder. Completes with the file's path, or "" on failure.
    static QCoro::Task<QString> textToTXT(QString text);

    // Saves `text` as an A4 PDF in a new .pdf file in the application folder, set
    // in the font for the scan language `langId` (see PdfExport). The layout and
    // the writing run on a worker thread. Completes with the path, or "".
    static QCoro::Task<QString> textToPDF(QString langId, QString text);
    // The sentence pieces of `text`: each runs up to and including one of . ? ! 。 ？ ！
    // The rest after the last terminator is a piece too, unless it is one white-space character.
    static QList<QString> _splitSentence(const QString& text);

    // Saves `text` as an RTF document in a new .rtf file in the application
    // folder; the host writes the document. Completes with the path, or "".
    static QCoro::Task<QString> textToRTF(QString text);

    // Hands an existing file to the application the desktop associates with it.
    // False when the file does not exist or the desktop refused.
    static QCoro::Task<bool> openFile(QString path);
    // Opens a PDF shipped with the application through its copy <app folder>/<name>.pdf,
    // made from `asset` the first time. The outcome shows only in the log.
    static QCoro::Task<void> openAssetsPDF(QString name, QString asset);
    // Opens the maker's website in the default browser.
    static QCoro::Task<bool> openURL();

    // <documents>/ORBIwand
    static QString appFolder(const QString& documentsDirectory);

    static constexpr char kAppFolderName[] = "ORBIwand";
};
