#pragma once

#include "ui/base/app_export.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif
#include <QObject>
#include <QString>

// What the screens need from a scanner link, through BLEHelper::INSTANCE. The
// link controller (CommonBle) is the one implementation; the interface keeps
// the facade independent of how the link is made.
class APP_EXPORT BLEAbs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BLEAbs() override;

    // Checks the adapter and, when it is on and no link exists or is pending, starts a scan.
    virtual QCoro::Task<> checkBLE() = 0;
    // The user asked to connect: gives a running scan a fresh countdown.
    virtual void resetScan() = 0;
    // The adapter is known to be switched on.
    virtual bool isOpen() const = 0;
    // Sends a command to the pen; true when every slice was acknowledged.
    virtual QCoro::Task<bool> sendData(const QString& text) = 0;
    // Stops scanning and lets go of the pen and of the adapter's callbacks.
    virtual void dispose() = 0;
};
