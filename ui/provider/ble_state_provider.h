#pragma once

#include "ui/base/app_export.h"

#include <QObject>

// The scanner link's state as the screens see it. The numbers are the codes the
// link writes into its log lines and the pages have always compared against,
// so they are fixed: a new state gets a new number.
enum class LinkState : int {
    NotConnected = 0,
    Connecting = 1, // also searching: the user asked to connect and a scan runs
    Connected = 2,
    NotPublished = 3, // the link has said nothing yet
};

// The last link state the scanner link published; NotPublished until it does.
class APP_EXPORT BLEStateProvider : public QObject {
    Q_OBJECT
public:
    explicit BLEStateProvider(QObject* parent = nullptr);

    LinkState state() const { return m_state; }
    // Stores the state and notifies, even when it is unchanged: readers rebuild on every publication.
    void updateState(LinkState state);

Q_SIGNALS:
    void changed();

private:
    LinkState m_state = LinkState::NotPublished;
};
