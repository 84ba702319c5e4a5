#pragma once

#include "ui/base/app_export.h"
#include "ui/settings/reading_display.h"

#include <QObject>

// Holds how the text is shown (ReadingDisplay) for every screen at once: the
// settings page changes it, the home page's text area follows it at once.
// It is read from cache.txt at start; whoever changes it also stores it.
class APP_EXPORT ReadingDisplayProvider : public QObject {
    Q_OBJECT
public:
    explicit ReadingDisplayProvider(QObject* parent = nullptr);

    const ReadingDisplay& display() const { return m_display; }
    // Notifies only when something differs.
    void setDisplay(const ReadingDisplay& display);

Q_SIGNALS:
    void changed(const ReadingDisplay& display);

private:
    ReadingDisplay m_display;
};
