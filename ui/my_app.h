#pragma once

#include "ui/base/app_export.h"

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppScope;
class LocalizationDelegate;
class KeyboardShortcutsDialog;
class Navigator;
class Page;
class TextJournal;
class ToastOverlay;

// The root of App's view tree: the three state holders, the theme, the
// interface locale with its localization delegates, the page stack and the
// toast overlay above every page.
class APP_EXPORT MyApp : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<Page*()>;

    // `firstPage` makes the first screen; without one the stack starts with an empty page.
    explicit MyApp(PageFactory firstPage = {}, QWidget* parent = nullptr);
    ~MyApp() override;

    static QString title();
    // en, de, es, fr, it, ja: languages without a region.
    static QList<QLocale> supportedLocales();
    // Called whenever the interface locale settles. Logs the requested locale
    // and keeps it as it is: no matching against `supported`.
    static QLocale localeResolutionCallback(const QLocale& locale, const QList<QLocale>& supported);

    AppScope& scope() const { return *m_scope; }
    Navigator& navigator() const { return *m_navigator; }
    ToastOverlay& toastOverlay() const { return *m_toasts; }
    TextJournal& journal() const { return *m_journal; }

    // The locale the interface shows, as last resolved.
    QLocale locale() const { return m_locale; }
    bool isBuilt() const { return m_built; }

    // Help > Keyboard shortcuts: App's keys and then `hostEntries` (maps {"what", "keys"}), in a
    // window over the root; a second call brings the open one to the front.
    void showKeyboardShortcuts(const QVariantList& hostEntries = {});
    KeyboardShortcutsDialog* keyboardShortcuts() const;

    // The bundled fonts are read after the first frame, or this long after the root was made
    // should no frame come.
    static constexpr int kFallbackFontsAtLatestMs = 500;

Q_SIGNALS:
    // After every settling of the interface locale, the first one included.
    void rebuilt(const QLocale& locale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(PageFactory firstPage);
    void rebuild();
    // Tells, once the text area is on screen, what became of the last session's text.
    // `unwritable` is the folder the journal could not write to, or "".
    void announceJournal(qsizetype restored, const QString& unwritable);

    AppScope* m_scope;
    Navigator* m_navigator;
    ToastOverlay* m_toasts;
    TextJournal* m_journal;
    std::vector<std::unique_ptr<LocalizationDelegate>> m_delegates;
    QLocale m_locale;
    bool m_built = false;
    QPointer<KeyboardShortcutsDialog> m_shortcuts;
};
