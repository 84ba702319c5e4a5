/*
 * Fills a read-only table once, in the constructor: the app's own entries first, then the host's,
 * in the order given. The reading keys come from HomePage's constants and follow any change there,
 * while the text area's keys are repeated here and must be kept in step by hand.
 */
#include "ui/page/keyboard_shortcuts_dialog.h"

#include "ui/l10n/l10n.h"
#include "ui/page/home_page.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

KeyboardShortcutsDialog::KeyboardShortcutsDialog(const QList<Entry>& hostEntries, QWidget* parent)
    : QDialog(parent)
    , m_table(new QTableWidget(this)) {
    setObjectName(QStringLiteral("KeyboardShortcutsDialog"));
    // The same context serves here and in appEntries(), so the title and the rows share one
    // language.
    const S s = S::of(parent ? parent : this);
    setWindowTitle(s.text_keyboard_shortcuts());
    const QList<Entry> entries = appEntries(parent ? parent : this) + hostEntries;
    m_table->setColumnCount(2);
    // Sized before the loop because setItem() needs an existing cell: nine app entries and two
    // from the host give 11 rows, 0 to 10.
    m_table->setRowCount(int(entries.size()));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(false);
    m_table->setAccessibleName(s.text_keyboard_shortcuts());
    for (int row = 0; row < entries.size(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(entries.at(row).what));
        m_table->setItem(row, 1,
                         new QTableWidgetItem(entries.at(row).keys.toString(QKeySequence::NativeText)));
    }
    // Measured only now that the cells hold their text; the key column then takes the leftover
    // width.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so it arrives as rejected, never accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(520, 420);
}

QList<KeyboardShortcutsDialog::Entry> KeyboardShortcutsDialog::appEntries(const QWidget* context) {
    const S s = S::of(context);
    // A standard key such as ZoomIn yields only the platform's primary binding, so alternatives
    // are not listed.
    return {
        {s.text_key_read_pause(), QKeySequence(HomePage::kReadKey)},
        {s.text_key_stop(), QKeySequence(HomePage::kStopKey)},
        {s.text_previous_sentence(), QKeySequence(HomePage::kPreviousSentenceKey)},
        {s.text_next_sentence(), QKeySequence(HomePage::kNextSentenceKey)},
        // The text area's own keys.
        {s.text_spelling_next(), QKeySequence(Qt::Key_F7)},
        {s.text_key_larger_text(), QKeySequence(QKeySequence::ZoomIn)},
        {s.text_key_smaller_text(), QKeySequence(QKeySequence::ZoomOut)},
        {s.text_key_normal_text(), QKeySequence(Qt::CTRL | Qt::Key_0)},
        {s.text_key_back(), QKeySequence(Qt::Key_Escape)},
    };
}
