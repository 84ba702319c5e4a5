#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"
#include "ui/settings/reading_display.h"

#include <QCoroTask>
#include <QString>

// The settings the screens read and change. Each operation forwards to the
// operation of the same name of SharedPreClientUtils: a get that fails gives the
// default, a set that fails gives its reason (already logged by the store).
class APP_EXPORT SharedPreUtils {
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
};
