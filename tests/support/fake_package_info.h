/*
 * Answers package questions with fixed values; a test may swap the version before the code under
 * test asks for it.
 */
#pragma once

#include "plugins/api/package_info_plugin.h"

class FakePackageInfo : public PackageInfoPlugin {
public:
    QString appName() const override { return QStringLiteral("quillhub"); }
    QString version() const override { return m_version; }
    void setVersion(const QString& version) { m_version = version; }

private:
    QString m_version = QStringLiteral("1.2.3");
};
