#pragma once

#include "ui/app_export.h"

#include <QString>

// Helpers the screens and the scanner link share.
class APP_EXPORT UIUtils {
public:
    // Logs "show toast:" + text, then shows the text for 2 seconds centred over
    // the current page. Returns at once.
    static void showToast(const QString& text);
};
