#include "ui/provider/ble_state_provider.h"

BLEStateProvider::BLEStateProvider(QObject* parent)
    : QObject(parent) {}

void BLEStateProvider::updateState(int code) {
    m_state = code;
    Q_EMIT changed();
}
