#pragma once

#include "ui/base/app_export.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif
#include <QString>

#include <memory>

class BLEAbs;
class QWidget;

// The one entry to the scanner link for every screen. The home page creates the
// link controller after its first frame (init) and ends it when it goes
// (dispose); in between the other calls forward to it. Without a controller
// they do nothing, and sendData answers false.
class APP_EXPORT BLEHelper {
public:
    static BLEHelper INSTANCE;

    BLEHelper();
    ~BLEHelper();
    BLEHelper(const BLEHelper&) = delete;
    BLEHelper& operator=(const BLEHelper&) = delete;

    // A new controller that reaches the state holders through `context`. One
    // held before is dropped without dispose.
    void init(QWidget* context);
    void checkBLE();
    void resetScan();
    bool isOpenBLE() const;
    QCoro::Task<bool> sendData(const QString& text);
    void dispose();

    // What the link's status shows beside connected / not connected, from the Bluetooth
    // plug-in, in the interface language `languageCode`; usually empty.
    QString statusNote(const QString& languageCode) const;

    // The current controller, or null.
    BLEAbs* controller() const { return _commonBle.get(); }

private:
    std::unique_ptr<BLEAbs> _commonBle;
};
