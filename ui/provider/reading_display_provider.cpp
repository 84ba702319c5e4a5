/*
 * Holds the shared display value.
 */
#include "ui/provider/reading_display_provider.h"

ReadingDisplayProvider::ReadingDisplayProvider(QObject* parent)
    : QObject(parent) {}

void ReadingDisplayProvider::setDisplay(const ReadingDisplay& display) {
    // A listener that sets back the value it received stops here.
    if (display == m_display) {
        return;
    }
    m_display = display;
    Q_EMIT changed(m_display);
}
