#pragma once

#include "ui/base/app_export.h"
#include "ui/widgets/page.h"

#include <QStringList>

class PageTopBar;
class SelectionList;
class SelectionListModel;

// The interface-language page, reached from the settings page: the six
// interface languages, each named in its own language, the one in force
// marked. A pick switches every open screen to it at once, stores its code for
// the next start and pops the page with the picked name; the back arrow and
// Escape pop without a result.
class APP_EXPORT setlandPage : public Page {
    Q_OBJECT
public:
    explicit setlandPage(QWidget* parent = nullptr);

    // The rows: "English", "日本語", "Deutsch", "Français", "Italiano", "Español".
    const QStringList& languageNames() const { return m_languageNames; }
    // The name of the interface language in force, as last drawn.
    QString currentName() const { return m_currentName; }

    PageTopBar* topBar() const { return m_bar; }
    SelectionList* list() const { return m_list; }

    // The tap on row `index` (0 to 5).
    void pick(int index);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();

    QStringList m_languageNames;
    QStringList m_codes;
    QString m_currentName;
    bool m_closing = false;

    PageTopBar* m_bar;
    SelectionList* m_list;
    SelectionListModel* m_model;
};
