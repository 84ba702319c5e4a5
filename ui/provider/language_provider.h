#pragma once

#include "ui/base/app_export.h"

#include <QLocale>
#include <QObject>

// The interface language of every screen: a language without a region, "en" at start.
class APP_EXPORT LanguageProvider : public QObject {
    Q_OBJECT
public:
    explicit LanguageProvider(QObject* parent = nullptr);

    QLocale locale() const { return m_locale; }
    // The bare language code, for example "de".
    QString languageCode() const;

    // Stores the language of `locale` and notifies, even when it is the current one.
    void changeLanguage(const QLocale& locale);

Q_SIGNALS:
    void changed();

private:
    QLocale m_locale;
};
