#pragma once

#include "ui/base/app_export.h"
#include "ui/settings/reading_display.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The settings page's "Reading" section: how the home page's text area shows
// the text (ReadingDisplay), on a card of its own under a heading. Each
// control is named for screen readers by the label beside it. It shows a
// value and reports the user's edits; storing them and applying them is the
// page's business.
class APP_EXPORT ReadingSection : public QWidget {
    Q_OBJECT
public:
    explicit ReadingSection(QWidget* parent = nullptr);

    // Shows `display` without reporting it as an edit.
    void showDisplay(const ReadingDisplay& display);
    ReadingDisplay display() const { return m_display; }
    // Sets the texts in the interface language again.
    void retranslate();

    QLabel* heading() const { return m_heading; }
    QSpinBox* textSizeBox() const { return m_textSize; }
    QComboBox* lineSpacingBox() const { return m_lineSpacing; }
    QComboBox* letterSpacingBox() const { return m_letterSpacing; }
    QComboBox* fontBox() const { return m_font; }
    QComboBox* tintBox() const { return m_tint; }
    QCheckBox* readingLineSwitch() const { return m_readingLine; }
    QWidget* lastControl() const;
    QWidget* firstControl() const;

Q_SIGNALS:
    void displayEdited(const ReadingDisplay& display);

private:
    void fillFonts();
    void fillChoices();
    void edited();

    ReadingDisplay m_display;
    bool m_showing = false;
    QLabel* m_heading;
    QSpinBox* m_textSize;
    QComboBox* m_lineSpacing;
    QComboBox* m_letterSpacing;
    QComboBox* m_font;
    QComboBox* m_tint;
    QCheckBox* m_readingLine;
    QList<QLabel*> m_labels;
};
