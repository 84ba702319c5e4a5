#pragma once

#include <QColor>

class QWidget;

// Whether `widget` as drawn has a pixel of exactly `color` (the solid middle of a glyph stroke, a filled
// background).
bool drawsColor(QWidget* widget, const QColor& color);
