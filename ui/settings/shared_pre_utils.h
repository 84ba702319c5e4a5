#pragma once

#include "ui/base/app_export.h"
#include "ui/settings/reading_display.h"

#include <QCoroTask>
#include <QString>

// The settings the screens read and change. Each operation forwards to the
// operation of the same name of SharedPreClientUtils.
class APP_EXPORT SharedPreUtils {
public:
    static QCoro::Task<QString> getAppLanguage();
    static QCoro::Task<bool> setAppLanguage(QString value);
    static QCoro::Task<QString> getSelectLanguage();
    static QCoro::Task<bool> setSelectLanguage(QString value);
    static QCoro::Task<QString> getScanLanguage();
    static QCoro::Task<bool> setScanLanguage(QString value);
    static QCoro::Task<QString> getSynthesisLanguage();
    static QCoro::Task<bool> setSynthesisLanguage(QString value);
    static QCoro::Task<double> getPlaySpeed();
    static QCoro::Task<bool> setPlaySpeed(double value);
    static QCoro::Task<bool> getTypeIntoWindows();
    static QCoro::Task<bool> setTypeIntoWindows(bool value);
    // "space", "newline" or "none" (CacheInfo::kAfterLine...).
    static QCoro::Task<QString> getTypeAfterLine();
    static QCoro::Task<bool> setTypeAfterLine(QString value);
    static QCoro::Task<bool> getLinePerScan();
    static QCoro::Task<bool> setLinePerScan(bool value);
    static QCoro::Task<bool> getSpellCheck();
    static QCoro::Task<bool> setSpellCheck(bool value);
    static QCoro::Task<bool> getSpeakEachLine();
    static QCoro::Task<bool> setSpeakEachLine(bool value);
    static QCoro::Task<ReadingDisplay> getReadingDisplay();
    static QCoro::Task<bool> setReadingDisplay(ReadingDisplay value);
};
