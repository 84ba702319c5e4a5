#pragma once

#include "ui/base/app_export.h"

#include <QString>

// The application folder, <documents>/ORBIwand: the log files, the exported
// documents and the local copies of the agreement documents live there.
class APP_EXPORT AppFolder {
public:
    // The user's documents folder as the directories plug-in reports it, without
    // a trailing separator; "" when unknown (no plug-in, no engine). Any thread.
    static QString documentsDirectory();
    // <documentsDirectory>/ORBIwand
    static QString in(const QString& documentsDirectory);

    static constexpr char kName[] = "ORBIwand";
};
