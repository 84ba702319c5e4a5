/*
 * Renders the widget into an image and scans it row by row until a pixel matches.
 */
#include "tests/support/widget_checks.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

bool drawsColor(QWidget* widget, const QColor& color) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // rgb() leaves alpha out on both sides, so only red, green and blue have to agree.
            if (image.pixelColor(x, y).rgb() == color.rgb()) {
                return true;
            }
        }
    }
    return false;
}
