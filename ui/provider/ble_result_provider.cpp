#include "ui/provider/ble_result_provider.h"

BLEResultProvider::BLEResultProvider(QObject* parent)
    : QObject(parent)
    , m_textController(new TextController(this)) {}

void BLEResultProvider::updateState(const QString& text) {
    m_textController->append(text);
    Q_EMIT changed();
    if (!text.isEmpty()) {
        Q_EMIT appended(text);
    }
}
