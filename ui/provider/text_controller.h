#pragma once

#include "ui/app_export.h"

#include <QObject>
#include <QString>

class QTextDocument;

// The one document that holds all scanned text and the user's edits. The home
// page's text area edits document() directly; the export, copy and speech
// actions read text(). Appending costs in proportion to the appended text, not
// to what the document already holds.
class APP_EXPORT TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr);

    QTextDocument* document() const { return m_document; }

    // The whole text, lines separated by "\n".
    QString text() const;
    // Number of characters (UTF-16 code units) in text().
    qsizetype length() const;
    bool isEmpty() const { return length() == 0; }

    // Replaces the whole text.
    void setText(const QString& text);
    // Adds `text` at the end, never at a view's caret.
    void append(const QString& text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    // After every change of the text, the user's edits in a view included.
    void changed();
    // A change made here (not by typing) dropped any selection: bound views clear theirs.
    void selectionCleared();

private:
    QTextDocument* m_document;
};
