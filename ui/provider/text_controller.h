#pragma once

#include "ui/base/app_export.h"

#include <QObject>
#include <QString>

#include <optional>

// A selection in the text: anchor and caret as offsets in UTF-16 code units.
// The default one means "no selection and no caret".
struct APP_EXPORT TextSelection {
    qsizetype base = -1;
    qsizetype extent = -1;

    static TextSelection collapsed(qsizetype offset) { return {offset, offset}; }
    bool isValid() const { return base >= 0 && extent >= 0; }
    bool isCollapsed() const { return base == extent; }
    qsizetype start() const { return qMin(base, extent); }
    qsizetype end() const { return qMax(base, extent); }
    bool operator==(const TextSelection&) const = default;
};

// One change of the text: `removed` code units at `start` were replaced by `inserted` ones.
struct APP_EXPORT TextChange {
    qsizetype start = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
};

// The one text that holds all scanned lines and the user's edits, with its
// selection. The home page's text area shows and edits it; copy, clear, speech
// and export read it. It is a plain text buffer on purpose: appending costs in
// proportion to what is appended, however long the text already is (a rich
// text document lays out a whole paragraph on every insertion, and scanned
// lines form one long paragraph).
class APP_EXPORT TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr);

    // The whole text; cheap (shared, not copied).
    QString text() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    TextSelection selection() const { return m_selection; }

    // Replaces the whole text; no selection remains.
    void setText(const QString& text);
    // Adds `text` at the end, never at the caret; no selection remains. An
    // empty text changes nothing but still clears the selection and notifies.
    void append(const QString& text);
    // Appends `text` at the end after replacing [from, end) with `replacement`: the pen's next
    // line joined to a word it broke at the end of the one before. One change for the views;
    // while it is being told, lineJoin() holds what the text read as received, so that the
    // edit history can take the join back. No selection remains.
    void appendJoined(qsizetype from, const QString& replacement, const QString& text);
    void clear() { setText(QString()); }
    // An edit made in a view: replaces [start, end) with `text` and sets the selection that follows it.
    void replace(qsizetype start, qsizetype end, const QString& text, TextSelection selectionAfter);
    void setSelection(TextSelection selection);

    // The join of the change being told: from `start`, the text read `received` and now reads `joined`.
    struct JoinedLine {
        qsizetype start = 0;
        QString received;
        QString joined;
    };
    // Only during the changed() that appendJoined() sends; null otherwise.
    const JoinedLine* lineJoin() const { return m_join ? &*m_join : nullptr; }

Q_SIGNALS:
    // After every change of the text or the selection. `change` says which part of the text changed
    // (inserted and removed are 0 when only the selection moved).
    void changed(const TextChange& change);

private:
    TextSelection clamped(TextSelection selection) const;

    QString m_text;
    TextSelection m_selection;
    std::optional<JoinedLine> m_join;
};
