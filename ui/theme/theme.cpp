/*
 * Turns the seed colour into the two forms Qt widgets take, a QPalette and a style sheet. Both
 * read the same ColorScheme from colors(), which is computed on the first call and shared from
 * then on. Colours go into the sheet as #rrggbb names, or through rgba() where a state such as
 * hover or disabled needs a translucent one.
 */
#include "ui/theme/theme.h"

namespace {

// The colour's own alpha is ignored in favour of `alpha`, written with two decimals: QColor(103,
// 58, 183) at 0.08 gives "rgba(103, 58, 183, 0.08)".
QString rgba(const QColor& color, double alpha = 1.0) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(alpha, 'f', 2));
}

} // namespace

const ColorScheme& Theme::colors() {
    static const ColorScheme scheme = ColorScheme::fromSeed(seedColor());
    return scheme;
}

QPalette Theme::palette() {
    const ColorScheme& c = colors();
    QPalette p;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceVariant);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(QPalette::Button, c.surfaceVariant);
    p.setColor(QPalette::ButtonText, c.onSurfaceVariant);
    p.setColor(QPalette::BrightText, c.onError);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.tertiary);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.onInverseSurface);
    p.setColor(QPalette::Light, c.surface);
    p.setColor(QPalette::Midlight, c.outlineVariant);
    p.setColor(QPalette::Mid, c.outline);
    p.setColor(QPalette::Dark, c.onSurfaceVariant);
    p.setColor(QPalette::Shadow, c.shadow);
    // setColor() without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours must be set after the roles above or they would be overwritten. 0.38 is
    // also the opacity the style sheet gives the text of disabled buttons.
    QColor disabled = c.onSurface;
    disabled.setAlphaF(0.38f);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

QString Theme::styleSheet() {
    const ColorScheme& c = colors();
    // Two calls fill the placeholders: the first nine values go to %1 to %9, the next nine to %10
    // to %18, in ascending order. A new colour needs a number that matches its place in the
    // arguments. Some sizes depend on each other: a button's 20px height and 10px padding above
    // and below make 40px, so a 20px radius rounds its ends fully; the slider handle's -8px
    // margins centre its 20px on the 4px groove.
    return QStringLiteral(R"(
QWidget { color: %1; }
QPushButton {
    background-color: %2; color: %3; border: none; border-radius: 20px;
    padding: 10px 24px; min-height: 20px; font-weight: 600;
}
QPushButton:hover { background-color: %4; }
QPushButton:pressed { background-color: %5; }
QPushButton:focus { outline: none; border: 2px solid %6; }
QPushButton:disabled { background-color: %7; color: %8; }
QPushButton[flat="true"] { background-color: transparent; color: %2; }
QPushButton[flat="true"]:hover { background-color: %9; }
QToolButton { border: none; border-radius: 20px; padding: 8px; }
QToolButton:hover { background-color: %9; }
QToolButton:focus { border: 2px solid %6; }
QLineEdit, QPlainTextEdit, QTextEdit {
    background-color: %10; border: 1px solid %11; border-radius: 8px; padding: 8px;
    selection-background-color: %12; selection-color: %13;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %2; }
QLabel#toast {
    background-color: rgba(33, 33, 33, 0.86); color: white; border-radius: 8px; padding: 10px 18px;
}
QToolTip { background-color: %14; color: %15; border: none; padding: 6px; }
QMenu { background-color: %16; border: 1px solid %17; padding: 4px 0; }
QMenu::item { padding: 6px 24px; }
QMenu::item:selected { background-color: %9; }
QScrollBar:vertical { width: 10px; background: transparent; margin: 2px; }
QScrollBar::handle:vertical { background: %17; border-radius: 4px; min-height: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QSlider::groove:horizontal { height: 4px; background: %18; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }
QSlider::handle:horizontal { background: %2; width: 20px; height: 20px; margin: -8px 0; border-radius: 10px; }
QSlider::handle:horizontal:focus { border: 2px solid %6; }
)")
        .arg(c.onSurface.name(), c.primary.name(), c.onPrimary.name(), rgba(c.primary, 0.92),
             rgba(c.primary, 0.84), c.onPrimaryContainer.name(), rgba(c.onSurface, 0.12),
             rgba(c.onSurface, 0.38), rgba(c.primary, 0.08))
        .arg(c.surface.name(), c.outline.name(), c.primaryContainer.name(), c.onPrimaryContainer.name(),
             c.inverseSurface.name(), c.onInverseSurface.name(), c.surface.name(), c.outlineVariant.name(),
             c.secondaryContainer.name());
}
