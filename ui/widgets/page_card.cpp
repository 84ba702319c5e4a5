#include "ui/widgets/page_card.h"

#include "ui/theme/theme.h"

#include <QVBoxLayout>

PageCard::PageCard(const QString& objectName, QWidget* parent)
    : QFrame(parent)
    , m_column(new QVBoxLayout(this)) {
    setObjectName(objectName);
    const ColorScheme& colors = Theme::colors();
    // Selected by name: a bare QFrame rule would reach every frame on the card as well.
    setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(objectName, colors.surface.name(), colors.outlineVariant.name()));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}
