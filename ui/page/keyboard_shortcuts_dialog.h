#pragma once

#include "ui/base/app_export.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QString>

class QTableWidget;

// Help > Keyboard shortcuts: every key of the program in one table, what it does and the key as
// the platform writes it. Reading aloud and the text area's keys are App's; the host hands in the
// keys of its own menu (quitting), so that one list shows them all.
class APP_EXPORT KeyboardShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        QString what;
        QKeySequence keys;
    };

    // `hostEntries` follow App's own keys.
    explicit KeyboardShortcutsDialog(const QList<Entry>& hostEntries, QWidget* parent = nullptr);

    // App's keys, in the interface language of `context`.
    static QList<Entry> appEntries(const QWidget* context);
    QTableWidget* table() const { return m_table; }

    // The method channel the host's menu entry calls, and the call: its argument is a list of maps
    // {"what", "keys"} (keys in QKeySequence's portable text).
    static constexpr char kChannel[] = "app.channel.help";
    static constexpr char kShowMethod[] = "showKeyboardShortcuts";

private:
    QTableWidget* m_table;
};
