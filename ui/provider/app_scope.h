#pragma once

#include "ui/base/app_export.h"

#include <QObject>

class BLEResultProvider;
class BLEStateProvider;
class LanguageProvider;
class ReadingDisplayProvider;
class QWidget;

// The state holders that sit above every screen. Each is created on its
// first lookup and lives as long as the application root.
class APP_EXPORT AppScope : public QObject {
    Q_OBJECT
public:
    explicit AppScope(QObject* parent = nullptr);

    // The scope of the application root that `context` is shown in (a page, a
    // widget on it, or a dialog opened from it); null outside any root.
    static AppScope* of(const QWidget* context);

    LanguageProvider& languageProvider();
    BLEStateProvider& bleStateProvider();
    BLEResultProvider& bleResultProvider();
    ReadingDisplayProvider& readingDisplayProvider();

private:
    LanguageProvider* m_language = nullptr;
    BLEStateProvider* m_bleState = nullptr;
    BLEResultProvider* m_bleResult = nullptr;
    ReadingDisplayProvider* m_readingDisplay = nullptr;
};
