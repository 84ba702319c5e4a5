/*
 * Keeps the last published link state and signals every publication.
 */
#include "ui/provider/ble_state_provider.h"

BLEStateProvider::BLEStateProvider(QObject* parent)
    : QObject(parent) {}

void BLEStateProvider::updateState(LinkState state) {
    m_state = state;
    Q_EMIT changed();
}
