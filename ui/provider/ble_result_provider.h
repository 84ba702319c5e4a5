#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"

#include <QObject>

// Owns the shared text controller into which all scanned text is appended.
class APP_EXPORT BLEResultProvider : public QObject {
    Q_OBJECT
public:
    explicit BLEResultProvider(QObject* parent = nullptr);

    TextController& textController() { return *m_textController; }

    // Appends `text` at the end of the shared text; the controller notifies its
    // views first, then this holder notifies its own listeners. An empty text
    // changes nothing but still clears the selection and notifies both.
    void updateState(const QString& text);

Q_SIGNALS:
    void changed();
    // A text from the pen was appended (after changed()): exactly what the text area received,
    // separator included. Not for an empty text, nor for the user's own edits.
    void appended(const QString& text);

private:
    TextController* m_textController;
};
