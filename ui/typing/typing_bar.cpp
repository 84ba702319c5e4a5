/*
 * Shows the typing switch, the choice of what follows a line, and a note with the reason when
 * typing is unavailable. User actions go to TypingController, whose stateChanged and
 * afterLineChanged signals bring the result back to the widgets. Texts are set in retranslate(),
 * which runs at construction and again on a language change. Lines start to flow only after
 * attach().
 */
#include "ui/typing/typing_bar.h"

#include "ui/l10n/l10n.h"
#include "ui/typing/typing_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

TypingBar::TypingBar(QWidget* parent)
    : QWidget(parent)
    , m_controller(new TypingController(this))
    , m_switch(new QCheckBox(this))
    , m_afterLabel(new QLabel(this))
    , m_after(new QComboBox(this))
    , m_note(new QLabel(this))
    // Parented here until the page places it in its status band.
    , m_status(new QLabel(this)) {
    setObjectName(QStringLiteral("homeTypingBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 4);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_switch->setCursor(Qt::PointingHandCursor);
    m_afterLabel->setBuddy(m_after);
    // As wide as its longest choice in the interface language ("Ein Leerzeichen").
    m_after->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_switch);
    row->addStretch(1);
    row->addWidget(m_afterLabel);
    row->addWidget(m_after);
    column->addLayout(row);
    m_note->setWordWrap(true);
    m_note->setVisible(false);
    column->addWidget(m_note);
    m_status->setVisible(false);
    // Empty entries hold the places: an entry's index is the value of its AfterTypedLine, and
    // retranslate() writes the texts by that index. A value added to the enum needs an entry here.
    for (int i = 0; i < 3; ++i) {
        m_after->addItem(QString());
    }

    connect(m_switch, &QCheckBox::toggled, m_controller, &TypingController::setSwitchedOn);
    // activated is emitted when the user picks an entry, not for setCurrentIndex(), so the update
    // from the controller below does not come back through here.
    connect(m_after, &QComboBox::activated, this,
            [this](int index) { m_controller->setAfterLine(static_cast<AfterTypedLine>(index)); });
    connect(m_controller, &TypingController::stateChanged, this, &TypingBar::showState);
    connect(m_controller, &TypingController::afterLineChanged, this, [this] {
        const QSignalBlocker blocker(m_after);
        m_after->setCurrentIndex(static_cast<int>(m_controller->afterLine()));
    });
    retranslate();
    showState();
}

void TypingBar::attach(BLEResultProvider* lines) {
    // The lines are connected before the stored switch is read, so none is missed once typing
    // turns on.
    m_controller->attach(lines);
    m_controller->restore();
}

void TypingBar::placeInTabOrder(QWidget* before, QWidget* after) {
    // Each call links one pair, and the pairs must be set in this order for the chain to hold.
    setTabOrder(before, m_switch);
    setTabOrder(m_switch, m_after);
    setTabOrder(m_after, after);
}

void TypingBar::showState() {
    const TypingController::State state = m_controller->state();
    {
        // An Unavailable switch goes back off: the note beside it says why.
        const QSignalBlocker blocker(m_switch);
        // setChecked() emits toggled on a change, which would reach setSwitchedOn() as if the user
        // had clicked; the blocker prevents that.
        m_switch->setChecked(state == TypingController::State::On ||
                             state == TypingController::State::Preparing);
    }
    const QString why = m_controller->reasonMessage(S::of(this));
    m_note->setText(why);
    m_note->setVisible(!why.isEmpty());
    m_switch->setAccessibleDescription(why);
    m_status->setVisible(state == TypingController::State::On || state == TypingController::State::Preparing);
}

void TypingBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void TypingBar::retranslate() {
    const S s = S::of(this);
    m_switch->setText(s.text_type_into_windows());
    m_switch->setAccessibleName(s.text_type_into_windows());
    m_switch->setToolTip(s.text_type_into_windows());
    m_afterLabel->setText(s.text_type_after_line());
    m_after->setAccessibleName(s.text_type_after_line());
    m_after->setItemText(static_cast<int>(AfterTypedLine::Space), s.text_type_after_space());
    m_after->setItemText(static_cast<int>(AfterTypedLine::NewLine), s.text_type_after_new_line());
    m_after->setItemText(static_cast<int>(AfterTypedLine::Nothing), s.text_type_after_nothing());
    m_status->setText(s.text_typing_status());
    // The note's text depends on the language too, and showState() is what writes it.
    showState();
}
