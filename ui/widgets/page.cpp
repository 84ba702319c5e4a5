/*
 * Answers the pusher when a page is destroyed and lets initState() run once.
 */
#include "ui/widgets/page.h"

Page::Page(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
}

Page::~Page() {
    m_result.complete(QVariant());
}

void Page::runInitState() {
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    initState();
}
