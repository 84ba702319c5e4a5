/*
 * Finds the scope by climbing from a widget through its parents, and hands out that scope's
 * providers, each created on the first call and returned again on later ones. As children of the
 * scope, they are deleted with it.
 */
#include "ui/provider/app_scope.h"

#include "ui/provider/ble_result_provider.h"
#include "ui/provider/ble_state_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/provider/reading_display_provider.h"

#include <QWidget>

AppScope::AppScope(QObject* parent)
    : QObject(parent) {}

AppScope* AppScope::of(const QWidget* context) {
    // The application root owns its scope as a direct child: the first widget up
    // the tree that has one is the root.
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        // Direct children only: a deeper search could find a scope in another branch below this
        // widget. The climb also leaves a dialog for its parent widget.
        if (auto* scope = widget->findChild<AppScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope;
        }
    }
    return nullptr;
}

LanguageProvider& AppScope::languageProvider() {
    if (!m_language) {
        m_language = new LanguageProvider(this);
    }
    return *m_language;
}

BLEStateProvider& AppScope::bleStateProvider() {
    if (!m_bleState) {
        m_bleState = new BLEStateProvider(this);
    }
    return *m_bleState;
}

BLEResultProvider& AppScope::bleResultProvider() {
    if (!m_bleResult) {
        m_bleResult = new BLEResultProvider(this);
    }
    return *m_bleResult;
}

ReadingDisplayProvider& AppScope::readingDisplayProvider() {
    if (!m_readingDisplay) {
        m_readingDisplay = new ReadingDisplayProvider(this);
    }
    return *m_readingDisplay;
}
