/*
 * Builds a card of controls for how reading text looks and converts between those controls and a
 * ReadingDisplay value. The constructor lays the controls out, fills them and connects their
 * signals last. After that showDisplay() writes a value into the controls, and edited() reads them
 * back and emits displayEdited() when the result differs from m_display. m_showing keeps the two
 * directions apart, so that controls set by the code are not taken for an edit. The combo boxes
 * keep their meaning in the item data, so retranslate() can change texts without changing a
 * choice.
 */
#include "ui/page/reading_section.h"

#include "ui/l10n/l10n.h"
#include "ui/theme/reading_look.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The font choice's data: the kind, and for a system font its family.
constexpr int kKindRole = Qt::UserRole;
// Set only on system fonts. They all carry the same kind, so the family is what tells one from
// another.
constexpr int kFamilyRole = Qt::UserRole + 1;

// retranslate() names the tints by position, so a tint added or moved here must be added or moved
// there too.
const QList<ReadingDisplay::Tint> kTints{ReadingDisplay::Tint::None, ReadingDisplay::Tint::Cream,
                                         ReadingDisplay::Tint::Blue, ReadingDisplay::Tint::Green,
                                         ReadingDisplay::Tint::Rose};

QIcon swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, which would show in the corners outside the rounded
    // shape.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Theme::colors().outline);
    painter.setBrush(color);
    // The pen is one pixel wide and centred on the path, so the half pixel inset makes the outline
    // cover 0 to 16, the whole pixmap, without being cut off.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    return QIcon(pixmap);
}

} // namespace

ReadingSection::ReadingSection(QWidget* parent)
    : QWidget(parent)
    , m_heading(new QLabel(this))
    , m_textSize(new QSpinBox(this))
    , m_lineSpacing(new QComboBox(this))
    , m_letterSpacing(new QComboBox(this))
    , m_font(new QComboBox(this))
    , m_tint(new QComboBox(this))
    , m_readingLine(new QCheckBox(this)) {
    setObjectName(QStringLiteral("readingSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QFont headingFont = m_heading->font();
    headingFont.setWeight(QFont::DemiBold);
    m_heading->setFont(headingFont);
    m_heading->setContentsMargins(16, 12, 16, 0);
    layout->addWidget(m_heading);

    auto* card = new PageCard(QStringLiteral("readingCard"), this);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 10, 16, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    card->column()->addLayout(grid);
    layout->addWidget(card);

    m_textSize->setObjectName(QStringLiteral("readingTextSize"));
    m_textSize->setRange(ReadingDisplay::kMinTextSize, ReadingDisplay::kMaxTextSize);
    m_textSize->setSingleStep(ReadingDisplay::kTextSizeStep);
    m_textSize->setSuffix(QStringLiteral(" %"));
    m_lineSpacing->setObjectName(QStringLiteral("readingLineSpacing"));
    m_letterSpacing->setObjectName(QStringLiteral("readingLetterSpacing"));
    m_font->setObjectName(QStringLiteral("readingFont"));
    m_tint->setObjectName(QStringLiteral("readingTint"));
    m_readingLine->setObjectName(QStringLiteral("readingLineSwitch"));
    int row = 0;
    // This order sets the grid rows and the order of m_labels, and retranslate() lists its texts
    // the same way. After the five controls `row` is 5, the row the check box takes across both
    // columns.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_textSize, m_lineSpacing, m_letterSpacing, m_font, m_tint}) {
        auto* label = new QLabel(card);
        label->setBuddy(control);
        m_labels.append(label);
        // The controls were created as children of the section, but a layout places children of
        // the widget it is installed on, here the card.
        control->setParent(card);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    m_readingLine->setParent(card);
    grid->addWidget(m_readingLine, row, 0, 1, 2);
    setTabOrder(m_textSize, m_lineSpacing);
    setTabOrder(m_lineSpacing, m_letterSpacing);
    setTabOrder(m_letterSpacing, m_font);
    setTabOrder(m_font, m_tint);
    setTabOrder(m_tint, m_readingLine);

    // The choices must exist before retranslate() sets texts by index and showDisplay() looks
    // values up. The signals are connected after all three, because adding the first item to an
    // empty combo box already changes its index.
    fillChoices();
    retranslate();
    showDisplay(m_display);

    connect(m_textSize, &QSpinBox::valueChanged, this, [this] { edited(); });
    for (QComboBox* box : {m_lineSpacing, m_letterSpacing, m_font, m_tint}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { edited(); });
    }
    connect(m_readingLine, &QCheckBox::toggled, this, [this] { edited(); });
}

// With lastControl(), names the two ends of the tab chain set in the constructor; a control added
// at either end must be returned here instead.
QWidget* ReadingSection::firstControl() const {
    return m_textSize;
}

QWidget* ReadingSection::lastControl() const {
    return m_readingLine;
}

void ReadingSection::fillChoices() {
    const QLocale here = locale();
    for (int percent : ReadingDisplay::lineSpacings()) {
        // Three significant digits without trailing zeros: 150 shows as 1.5 and 115 as 1.15, with
        // the locale's decimal sign. The item data stays the whole percentage, so nothing is lost
        // to rounding when it is read back.
        m_lineSpacing->addItem(here.toString(percent / 100.0, 'g', 3), percent);
    }
    for (int percent : ReadingDisplay::letterSpacings()) {
        m_letterSpacing->addItem(here.toString(percent) + QStringLiteral(" %"), percent);
    }
    for (ReadingDisplay::Tint tint : kTints) {
        m_tint->addItem(swatch(ReadingLook::background(tint, Theme::colors().surface)), QString(), int(tint));
    }
    // These two must stay at indexes 0 and 1, where retranslate() gives them their texts, so the
    // system fonts are added after them.
    m_font->addItem(QString(), int(ReadingDisplay::Font::Interface));
    m_font->addItem(QString(), int(ReadingDisplay::Font::Dyslexia));
    fillFonts();
}

void ReadingSection::fillFonts() {
    // The system's families after the two of the program's own; the fallback fonts packed for
    // Japanese and Korean are among them only where the system has them too.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        // Private families, such as the system interface fonts on macOS, are not meant to be
        // chosen by a user.
        if (QFontDatabase::isPrivateFamily(family)) {
            continue;
        }
        m_font->addItem(family, int(ReadingDisplay::Font::System));
        // addItem() stores its data under Qt::UserRole, which holds the kind; the family goes
        // under the second role of the item just added.
        m_font->setItemData(m_font->count() - 1, family, kFamilyRole);
    }
}

void ReadingSection::retranslate() {
    const S s = S::of(this);
    m_heading->setText(s.text_reading());
    const QStringList labels{s.text_reading_text_size(), s.text_reading_line_spacing(),
                             s.text_reading_letter_spacing(), s.text_reading_font(), s.text_reading_tint()};
    const QList<QWidget*> controls{m_textSize, m_lineSpacing, m_letterSpacing, m_font, m_tint};
    // The label names its control on screen and, as accessible name, to a screen reader. The three
    // lists pair up by position.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        m_labels.at(i)->setText(labels.at(i));
        controls.at(i)->setAccessibleName(labels.at(i));
    }
    m_font->setItemText(0, s.text_reading_font_interface());
    m_font->setItemText(1, s.text_reading_font_dyslexia());
    const QStringList tints{s.text_reading_tint_none(), s.text_reading_tint_cream(),
                            s.text_reading_tint_blue(), s.text_reading_tint_green(),
                            s.text_reading_tint_rose()};
    for (qsizetype i = 0; i < tints.size(); ++i) {
        m_tint->setItemText(int(i), tints.at(i));
    }
    m_readingLine->setText(s.text_reading_line());
    m_readingLine->setAccessibleName(s.text_reading_line());
}

void ReadingSection::showDisplay(const ReadingDisplay& display) {
    m_display = display;
    // The setters below emit change signals one by one. Without the flag edited() would read a mix
    // of old and new choices and report it as the user's edit.
    m_showing = true;
    // The spin box clamps to its range, so a size outside it shows as the nearest end while
    // m_display keeps the size given.
    m_textSize->setValue(display.textSize);
    const auto pick = [](QComboBox* box, const QVariant& data) {
        int index = box->findData(data);
        // findData() gives -1 for an unknown value. Index -1 would leave the box without a choice,
        // and edited() would read 0 from it, so the first item is taken.
        box->setCurrentIndex(qMax(0, index));
    };
    // A spacing that is not among the choices gets an item of its own: 137 is added as 1.37.
    // Otherwise pick() would fall back to the first item, and the next edit of any control would
    // replace the spacing with that.
    if (m_lineSpacing->findData(display.lineSpacing) < 0) {
        m_lineSpacing->addItem(locale().toString(display.lineSpacing / 100.0, 'g', 3), display.lineSpacing);
    }
    pick(m_lineSpacing, display.lineSpacing);
    if (m_letterSpacing->findData(display.letterSpacing) < 0) {
        m_letterSpacing->addItem(locale().toString(display.letterSpacing) + QStringLiteral(" %"),
                                 display.letterSpacing);
    }
    pick(m_letterSpacing, display.letterSpacing);
    pick(m_tint, int(display.tint));
    if (display.font == ReadingDisplay::Font::System) {
        // Searched by family, as a search by kind would stop at the first system font. The two
        // other kinds have one item each, so pick() finds them by kind.
        int index = m_font->findData(display.family, kFamilyRole);
        if (index < 0) {
            // Gone from the system since it was chosen: still named, drawn in the interface font.
            m_font->addItem(display.family, int(ReadingDisplay::Font::System));
            index = m_font->count() - 1;
            m_font->setItemData(index, display.family, kFamilyRole);
        }
        m_font->setCurrentIndex(index);
    } else {
        pick(m_font, int(display.font));
    }
    m_readingLine->setChecked(display.readingLine);
    m_showing = false;
}

// Any change rebuilds the whole value from all the controls, so the signal carries a complete
// display.
void ReadingSection::edited() {
    if (m_showing) {
        return;
    }
    ReadingDisplay display;
    display.textSize = m_textSize->value();
    display.lineSpacing = m_lineSpacing->currentData().toInt();
    display.letterSpacing = m_letterSpacing->currentData().toInt();
    display.font = ReadingDisplay::Font(m_font->currentData(kKindRole).toInt());
    // Left empty for the program's own fonts, so no family lingers from a system font chosen
    // earlier.
    display.family = display.font == ReadingDisplay::Font::System
                         ? m_font->currentData(kFamilyRole).toString()
                         : QString();
    display.tint = ReadingDisplay::Tint(m_tint->currentData().toInt());
    display.readingLine = m_readingLine->isChecked();
    if (display == m_display) {
        return;
    }
    // Stored before the signal goes out, so a slot that calls back into the section finds the new
    // value in place.
    m_display = display;
    Q_EMIT displayEdited(display);
}
