#pragma once

#include "ui/base/app_export.h"
#include "ui/provider/text_controller.h"

#include <QObject>

#include <optional>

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
    // Appends one line the pen scanned, as the link spaced it ("menarbeit "), joining it to a
    // word broken at the end of the text (LineJoin, with the scan language's dictionary);
    // `unspaced` for languages written without spaces, which are never joined. Notifies like
    // updateState().
    void appendScannedLine(const QString& line, bool unspaced);

    // Whether each scanned line is kept on its own line (poems, addresses, lists) instead of
    // being joined to the one before with a space. The link asks it for each line.
    bool linePerScan() const { return m_linePerScan; }
    void setLinePerScan(bool on) { m_linePerScan = on; }

    // Only while appended() is sent for a scanned line that continued a word broken at the end of
    // the text: what took the place of that word's hyphen and separator ("" or "-"). Null otherwise.
    const QString* joinReplacement() const { return m_joinReplacement ? &*m_joinReplacement : nullptr; }

Q_SIGNALS:
    void changed();
    // A text from the pen was appended (after changed()): exactly what the text area received,
    // separator included. Not for an empty text, nor for the user's own edits.
    void appended(const QString& text);

private:
    TextController* m_textController;
    bool m_linePerScan = false;
    std::optional<QString> m_joinReplacement;
};
