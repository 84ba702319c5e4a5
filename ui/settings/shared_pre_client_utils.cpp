/*
 * Reads and changes the settings in cache.txt, one setting per call. Getters go through read() and
 * setters through update(), which both hold a turn of one shared queue while the file is loaded
 * and, for a change, written back whole. load() and _setCache() take no turn themselves. A missing
 * file is created with the defaults, a file that cannot be read blocks changes, and one that does
 * not parse is copied aside before a change replaces it.
 */
#include "ui/settings/shared_pre_client_utils.h"

#include "plugins/api/directories_plugin.h"
#include "runtime/install_layout.h"
#include "ui/base/app_runtime.h"
#include "ui/base/serial_queue.h"
#include "ui/log/logger_utils.h"
#include "ui/storage/file_utils.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace {

// One store operation at a time, first come first served. A getter that finds
// no file writes the defaults, and a setter reads before it writes: run
// interleaved, either could put back an old record over a newer one.
SerialQueue& storeQueue() {
    // One queue for all callers, created on first use; a queue per call would order nothing.
    static SerialQueue queue;
    return queue;
}

QString cacheFileIn(const QString& folder) {
    return folder + QLatin1Char('/') + QLatin1String(SharedPreClientUtils::kCacheFileName);
}

// Keeps the bytes of an unreadable cache.txt beside it before a set replaces them.
// A failure when they could not be kept: then nothing may replace them.
Result<void> keepUnreadable(const QString& path) {
    // The file may have gone since load() saw it; then there is nothing to keep and the set may go
    // on.
    if (!QFileInfo(path).isFile()) {
        return Result<void>::success();
    }
    const QString bad = path + QLatin1String(SharedPreClientUtils::kBadSuffix);
    // QFile::copy() does not overwrite, so an earlier copy has to go first. Only the latest
    // unreadable file is kept.
    QFile::remove(bad);
    QFile original(path);
    if (original.copy(bad)) {
        LoggerUtils::d(QStringLiteral("keep unreadable cache as:") + bad);
        return Result<void>::success();
    }
    LoggerUtils::d(QStringLiteral("keep unreadable cache failed: ") + original.errorString());
    return Result<void>::failure(original.errorString());
}

} // namespace

// Chooses the folder anew on each call: the installation folder if it is writable and neither a
// bundle nor an installed program, otherwise the user's configuration folder. The result is empty
// when neither is available.
QCoro::Task<QString> SharedPreClientUtils::cachePath() {
    const QString installation = co_await FileUtils::getInstallationDirectory();
    const QFileInfo folder(installation);
    // Inside a macOS application bundle a written file breaks the bundle's signature. An installed
    // program keeps its settings per user even where it could write (root, a prefix the user owns).
    const bool inBundle = installation.endsWith(QLatin1String(".app/Contents/MacOS"));
    const bool installed = runtime::InstallLayout::isInstalled(installation);
    if (!installation.isEmpty() && !inBundle && !installed && folder.isDir() && folder.isWritable()) {
        co_return cacheFileIn(installation);
    }
    const auto directories = AppRuntime::plugin<DirectoriesPlugin>();
    const QString config = directories ? directories->applicationConfigDirectory() : QString();
    co_return config.isEmpty() ? QString() : cacheFileIn(config);
}

QCoro::Task<SharedPreClientUtils::Loaded> SharedPreClientUtils::load() {
    const QString path = co_await cachePath();
    LoggerUtils::d(QStringLiteral("get cache path:") + path);
    // Holds the defaults, and every return but the last hands them out; readError and unreadable
    // tell update() why.
    Loaded loaded;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        // Calls _setCache() and not update(): read() and update() already hold the turn at this
        // point, and asking for another would wait for itself. A failed write is only logged, and
        // the caller still gets the defaults.
        const Result<void> written = co_await _setCache(loaded.info);
        if (!written) {
            LoggerUtils::d(QStringLiteral("read path:") + path + QStringLiteral(" is NOT"));
        }
        co_return loaded;
    }
    LoggerUtils::d(QStringLiteral("read path:") + path);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Two cases: the file did not open, or reading broke off partway. Without the second check a
    // shortened text would be parsed and taken for a damaged file.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        // Not damage: the settings may be fine, only out of reach (permissions, a failing disk).
        loaded.readError = file.errorString();
        LoggerUtils::d(QStringLiteral("read path failed: ") + loaded.readError);
        co_return loaded;
    }
    const Result<CacheInfo> parsed = CacheInfo::fromJsonText(bytes);
    if (!parsed) {
        // The file stays as it is here. Getters return defaults until the next update() copies it
        // aside and writes a new one.
        loaded.unreadable = true;
        LoggerUtils::d(QStringLiteral("read path failed: ") + parsed.error());
        co_return loaded;
    }
    loaded.info = parsed.value();
    co_return loaded;
}

// Passes on the record alone, so the caller cannot tell stored settings from the defaults that
// stand in after a failure. It takes no turn in the queue.
QCoro::Task<CacheInfo> SharedPreClientUtils::_getCache() {
    const Loaded loaded = co_await load();
    co_return loaded.info;
}

// Replaces the whole file with `info`, so a caller that wants to change one setting must start
// from a loaded record, as update() does.
QCoro::Task<Result<void>> SharedPreClientUtils::_setCache(CacheInfo info) {
    const QString path = co_await cachePath();
    LoggerUtils::d(QStringLiteral("set cache path:") + path);
    // The JSON library writes NaN and infinity as null, which CacheInfo::fromJson() refuses for
    // this member.
    if (!std::isfinite(info.keyPlaySpeed)) {
        // JSON has no such number: the file would come back unreadable and every setting with it.
        const QString why = QStringLiteral("keyPlaySpeed is not a finite number");
        LoggerUtils::d(QStringLiteral("set cache failed: ") + why);
        co_return Result<void>::failure(why);
    }
    const QString json = QString::fromUtf8(info.toJsonText());
    const Result<QString> written = co_await FileUtils::writeToPath(path, json);
    LoggerUtils::d(QStringLiteral("write to ret: ") + written.value());
    if (!written) {
        co_return Result<void>::failure(written.error());
    }
    co_return Result<void>::success();
}

// The member pointer selects the field, so one body serves every getter. If the file cannot be
// read or parsed, the result is that field's default and no error is reported.
template <typename T>
QCoro::Task<T> SharedPreClientUtils::read(T CacheInfo::*field) {
    // Needed even for a getter, because load() may write the file. The turn is a local so that it
    // lasts until the value has been taken.
    const SerialQueue::Turn turn = co_await storeQueue().take();
    const Loaded loaded = co_await load();
    co_return loaded.info.*field;
}

// The turn covers load, change and write together. Two setters started at once therefore both take
// effect: the second loads what the first has written.
QCoro::Task<Result<void>> SharedPreClientUtils::update(std::function<void(CacheInfo&)> change) {
    const SerialQueue::Turn turn = co_await storeQueue().take();
    Loaded loaded = co_await load();
    if (!loaded.readError.isEmpty()) {
        // Writing now would replace settings that are only out of reach with defaults plus this one.
        const QString why = QStringLiteral("cache.txt could not be read: ") + loaded.readError;
        LoggerUtils::d(QStringLiteral("set cache refused: ") + why);
        co_return Result<void>::failure(why);
    }
    // On an unreadable file this changes a record of defaults, so the new file holds the defaults
    // plus this one setting.
    change(loaded.info);
    if (loaded.unreadable) {
        const QString path = co_await cachePath();
        // Has to come before the write, which replaces the only other copy of those bytes.
        const Result<void> kept = keepUnreadable(path);
        if (!kept) {
            const QString why = QStringLiteral("the unreadable cache.txt could not be kept");
            LoggerUtils::d(QStringLiteral("set cache refused: ") + why);
            co_return Result<void>::failure(why);
        }
    }
    // The turn is still held, so no other getter or setter sees the file between load and write.
    co_return co_await _setCache(loaded.info);
}

QCoro::Task<QString> SharedPreClientUtils::getAppLanguage() {
    co_return co_await read(&CacheInfo::keyLocal);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setAppLanguage(QString value) {
    // Capturing by reference works because `value` is a by-value parameter kept in this
    // coroutine's frame, which waits here until update() has finished. The other setters that
    // capture by reference rely on the same.
    co_return co_await update([&value](CacheInfo& info) { info.keyLocal = value; });
}

QCoro::Task<QString> SharedPreClientUtils::getSelectLanguage() {
    co_return co_await read(&CacheInfo::keySelectLanguage);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setSelectLanguage(QString value) {
    co_return co_await update([&value](CacheInfo& info) { info.keySelectLanguage = value; });
}

QCoro::Task<QString> SharedPreClientUtils::getScanLanguage() {
    co_return co_await read(&CacheInfo::keyScanLanguage);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setScanLanguage(QString value) {
    co_return co_await update([&value](CacheInfo& info) { info.keyScanLanguage = value; });
}

QCoro::Task<QString> SharedPreClientUtils::getSynthesisLanguage() {
    co_return co_await read(&CacheInfo::keySynthesisLanguage);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setSynthesisLanguage(QString value) {
    co_return co_await update([&value](CacheInfo& info) { info.keySynthesisLanguage = value; });
}

QCoro::Task<double> SharedPreClientUtils::getPlaySpeed() {
    co_return co_await read(&CacheInfo::keyPlaySpeed);
}

// A NaN or an infinity comes back as a failure from _setCache(), and the speed in the file stays
// as it was.
QCoro::Task<Result<void>> SharedPreClientUtils::setPlaySpeed(double value) {
    co_return co_await update([value](CacheInfo& info) { info.keyPlaySpeed = value; });
}

QCoro::Task<bool> SharedPreClientUtils::getTypeIntoWindows() {
    co_return co_await read(&CacheInfo::keyTypeIntoWindows);
}

// Storing false takes the member out of the file again, since toJson() writes it only when true.
QCoro::Task<Result<void>> SharedPreClientUtils::setTypeIntoWindows(bool value) {
    co_return co_await update([value](CacheInfo& info) { info.keyTypeIntoWindows = value; });
}

QCoro::Task<QString> SharedPreClientUtils::getTypeAfterLine() {
    co_return co_await read(&CacheInfo::keyTypeAfterLine);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setTypeAfterLine(QString value) {
    co_return co_await update([&value](CacheInfo& info) { info.keyTypeAfterLine = value; });
}

QCoro::Task<bool> SharedPreClientUtils::getLinePerScan() {
    co_return co_await read(&CacheInfo::keyLinePerScan);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setLinePerScan(bool value) {
    co_return co_await update([value](CacheInfo& info) { info.keyLinePerScan = value; });
}

// True when the file has no such member, unlike the other switches, which are false then.
QCoro::Task<bool> SharedPreClientUtils::getSpellCheck() {
    co_return co_await read(&CacheInfo::keySpellCheck);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setSpellCheck(bool value) {
    co_return co_await update([value](CacheInfo& info) { info.keySpellCheck = value; });
}

QCoro::Task<bool> SharedPreClientUtils::getSpeakEachLine() {
    co_return co_await read(&CacheInfo::keySpeakEachLine);
}

QCoro::Task<Result<void>> SharedPreClientUtils::setSpeakEachLine(bool value) {
    co_return co_await update([value](CacheInfo& info) { info.keySpeakEachLine = value; });
}

QCoro::Task<ReadingDisplay> SharedPreClientUtils::getReadingDisplay() {
    co_return co_await read(&CacheInfo::keyReading);
}

// Replaces all the display fields together. To change one, start from the current value; the queue
// does not cover the time between a get and a later set, so the last set wins. A value at its
// defaults removes "keyReading" from the file.
QCoro::Task<Result<void>> SharedPreClientUtils::setReadingDisplay(ReadingDisplay value) {
    co_return co_await update([&value](CacheInfo& info) { info.keyReading = value; });
}
