#include "ui/provider/text_controller.h"

#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

TextController::TextController(QObject* parent)
    : QObject(parent)
    , m_document(new QTextDocument(this)) {
    // The layout a plain-text view expects; set here so binding a view later keeps the document as it is.
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document));
    connect(m_document, &QTextDocument::contentsChanged, this, &TextController::changed);
}

QString TextController::text() const {
    // toPlainText() would also turn non-breaking spaces into plain ones; keep the text as it came.
    QString raw = m_document->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

qsizetype TextController::length() const {
    return m_document->characterCount() - 1;
}

void TextController::setText(const QString& text) {
    QTextCursor cursor(m_document);
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    Q_EMIT selectionCleared();
}

void TextController::append(const QString& text) {
    if (!text.isEmpty()) {
        QTextCursor cursor(m_document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    Q_EMIT selectionCleared();
}
