/*
 * Logs a toast before looking for an overlay, so its text is kept even when none is current.
 */
#include "ui/utils/ui_utils.h"

#include "ui/utils/logger_utils.h"
#include "ui/widgets/toast_overlay.h"

void UIUtils::showToast(const QString& text) {
    LoggerUtils::d(QStringLiteral("show toast:") + text);
    if (ToastOverlay* overlay = ToastOverlay::current()) {
        overlay->showToast(text);
    }
}
