#pragma once

#include "ui/base/app_export.h"

#include <QLocale>

// Supplies the texts of one part of the interface for a locale. The application
// root asks each of its delegates, in order, whenever the interface locale settles.
class APP_EXPORT LocalizationDelegate {
public:
    virtual ~LocalizationDelegate();

    virtual bool isSupported(const QLocale& locale) const = 0;
    virtual void load(const QLocale& locale) = 0;
    // Whether to load again when the root settles on the locale already loaded.
    virtual bool shouldReload() const { return false; }
};
