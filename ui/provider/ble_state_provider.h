#pragma once

#include "ui/base/app_export.h"

#include <QObject>

// The last link state the scanner link published: 0 not connected, 1 searching
// or connecting, 2 connected, 3 nothing published yet.
class APP_EXPORT BLEStateProvider : public QObject {
    Q_OBJECT
public:
    explicit BLEStateProvider(QObject* parent = nullptr);

    int state() const { return m_state; }
    // Stores the code and notifies, even when it is unchanged: readers rebuild on every publication.
    void updateState(int code);

Q_SIGNALS:
    void changed();

private:
    int m_state = 3;
};
