#pragma once

#include "ui/base/app_export.h"
#include "ui/theme/color_scheme.h"

#include <QPalette>
#include <QString>

// The one look of the application, generated from the deep purple seed. Every
// screen uses it: the root applies the palette to the application and the
// style sheet to itself, so pages and the dialogs they open inherit both.
class APP_EXPORT Theme {
public:
    static QColor seedColor() { return QColor(0x67, 0x3A, 0xB7); }
    static const ColorScheme& colors();
    static QPalette palette();
    static QString styleSheet();
};
