#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"
#include "ui/settings/cache_info.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// Reads and writes cache.txt. Nothing is kept in memory: every get reads the
// file, every set reads it, changes one field and writes it back whole. No
// operation throws: a get that fails gives the default, a set that fails gives a
// failure that says why; both leave a log line.
//
// The public operations run one at a time in the order they were called,
// so two overlapping sets never lose an update and a get sees every set
// started before it.
class APP_EXPORT SharedPreClientUtils {
public:
    static QCoro::Task<QString> getAppLanguage();
    static QCoro::Task<Result<void>> setAppLanguage(QString value);
    static QCoro::Task<QString> getSelectLanguage();
    static QCoro::Task<Result<void>> setSelectLanguage(QString value);
    static QCoro::Task<QString> getScanLanguage();
    static QCoro::Task<Result<void>> setScanLanguage(QString value);
    static QCoro::Task<QString> getSynthesisLanguage();
    static QCoro::Task<Result<void>> setSynthesisLanguage(QString value);
    static QCoro::Task<double> getPlaySpeed();
    static QCoro::Task<Result<void>> setPlaySpeed(double value);
    static QCoro::Task<bool> getTypeIntoWindows();
    static QCoro::Task<Result<void>> setTypeIntoWindows(bool value);
    // "space", "newline" or "none" (CacheInfo::kAfterLine...).
    static QCoro::Task<QString> getTypeAfterLine();
    static QCoro::Task<Result<void>> setTypeAfterLine(QString value);
    static QCoro::Task<bool> getLinePerScan();
    static QCoro::Task<Result<void>> setLinePerScan(bool value);
    static QCoro::Task<bool> getSpellCheck();
    static QCoro::Task<Result<void>> setSpellCheck(bool value);
    static QCoro::Task<bool> getSpeakEachLine();
    static QCoro::Task<Result<void>> setSpeakEachLine(bool value);
    static QCoro::Task<ReadingDisplay> getReadingDisplay();
    static QCoro::Task<Result<void>> setReadingDisplay(ReadingDisplay value);

    // The record in the file, or the default record (written to the file when
    // there is none yet).
    static QCoro::Task<CacheInfo> _getCache();
    // Writes the record; a failure when the file was not written.
    static QCoro::Task<Result<void>> _setCache(CacheInfo info);

    // Where cache.txt lives: beside the executable when that folder is writable
    // (a build tree, a portable copy), otherwise in the user's configuration
    // folder. An installed program (runtime::InstallLayout) and a macOS bundle
    // always use the configuration folder. "" when neither is known.
    static QCoro::Task<QString> cachePath();

    static constexpr char kCacheFileName[] = "cache.txt";
    // An unreadable cache.txt is kept under this suffix before a set replaces it.
    static constexpr char kBadSuffix[] = ".bad";

private:
    struct Loaded {
        CacheInfo info;
        bool unreadable = false; // there is a file, and its content is damaged
        QString readError;       // there is a file, and it could not be read at all
    };
    static QCoro::Task<Loaded> load();
    static QCoro::Task<Result<void>> update(std::function<void(CacheInfo&)> change);
    template <typename T>
    static QCoro::Task<T> read(T CacheInfo::*field);
};
