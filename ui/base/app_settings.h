#pragma once

#include "ui/base/app_export.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <span>

// Settings that come with the application, not from the user: one row per key
// with its type and its value. They are fixed for a build; the user's own
// settings live in cache.txt (SharedPreUtils).
struct AppSetting {
    const char* key;
    QMetaType::Type type;
    const char* value;
};

class APP_EXPORT AppSettings {
public:
    static std::span<const AppSetting> table();
    // The value of `key` converted to its type; an invalid QVariant for an unknown key.
    static QVariant value(const QString& key);

    // The maker's website, opened from the about page.
    static QString websiteAddress();

    static constexpr char kWebsiteAddress[] = "websiteAddress";
};
