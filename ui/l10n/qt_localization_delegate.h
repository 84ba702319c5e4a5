#pragma once

#include "ui/l10n/localization_delegate.h"

#include <QString>

#include <memory>

class QTranslator;

// The toolkit's own texts (context menus, standard buttons and dialogs) from
// Qt's translation catalogues, for example "qtbase" in German.
class APP_EXPORT QtLocalizationDelegate : public LocalizationDelegate {
public:
    explicit QtLocalizationDelegate(QString catalogue = QStringLiteral("qtbase"));
    ~QtLocalizationDelegate() override;

    bool isSupported(const QLocale& locale) const override;
    void load(const QLocale& locale) override;

private:
    QString m_catalogue;
    std::unique_ptr<QTranslator> m_translator;
};
