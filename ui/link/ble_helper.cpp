/*
 * Forwards the screens' calls to the one link controller it owns and answers for it when there is
 * none; statusNote alone skips the controller and asks the Bluetooth plug-in.
 */
#include "ui/link/ble_helper.h"

#include "plugins/api/ble_central_plugin.h"
#include "ui/base/app_runtime.h"
#include "ui/link/ble_common.h"

BLEHelper BLEHelper::INSTANCE;

BLEHelper::BLEHelper() = default;
BLEHelper::~BLEHelper() = default;

void BLEHelper::init(QWidget* context) {
    // The new controller is constructed before the assignment destroys the old one, so for a
    // moment both exist.
    _commonBle = std::make_unique<CommonBle>(context);
}

void BLEHelper::checkBLE() {
    if (_commonBle) {
        _commonBle->checkBLE(); // runs on by itself; its outcome shows in the link state
    }
}

void BLEHelper::resetScan() {
    if (_commonBle) {
        _commonBle->resetScan();
    }
}

bool BLEHelper::isOpenBLE() const {
    return _commonBle && _commonBle->isOpen();
}

QCoro::Task<bool> BLEHelper::sendData(const QString& text) {
    if (!_commonBle) {
        co_return false;
    }
    co_return co_await _commonBle->sendData(text);
}

void BLEHelper::dispose() {
    if (_commonBle) {
        _commonBle->dispose();
        // Later calls take the no-controller path until the next init.
        _commonBle.reset();
    }
}

QString BLEHelper::statusNote(const QString& languageCode) const {
    const auto central = AppRuntime::plugin<BleCentralPlugin>();
    return central ? central->statusNote(languageCode) : QString();
}
