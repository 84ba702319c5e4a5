/*
 * Supplies what a central gets without overriding it: the reset callback is dropped unstored and
 * the status note is empty. It also turns the two state enums into fixed, untranslated text.
 */
#include "plugins/api/ble_central_plugin.h"

BleCentralPlugin::~BleCentralPlugin() = default;

void BleCentralPlugin::setResetCallback(ResetCallback) {}

QString BleCentralPlugin::statusNote(const QString&) const {
    return {};
}

QString toString(BleAvailability availability) {
    switch (availability) {
    case BleAvailability::Unknown:
        return QStringLiteral("unknown");
    case BleAvailability::Unsupported:
        return QStringLiteral("unsupported");
    case BleAvailability::Unauthorized:
        return QStringLiteral("unauthorized");
    case BleAvailability::Resetting:
        return QStringLiteral("resetting");
    case BleAvailability::PoweredOff:
        return QStringLiteral("poweredOff");
    case BleAvailability::PoweredOn:
        return QStringLiteral("poweredOn");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast. With no default
    // label, the compiler can warn when a new enumerator lacks a case.
    return QStringLiteral("unknown");
}

QString toString(BleConnectionState state) {
    switch (state) {
    case BleConnectionState::Disconnected:
        return QStringLiteral("disconnected");
    case BleConnectionState::Connecting:
        return QStringLiteral("connecting");
    case BleConnectionState::Connected:
        return QStringLiteral("connected");
    case BleConnectionState::Disconnecting:
        return QStringLiteral("disconnecting");
    }
    return QStringLiteral("disconnected");
}
