#pragma once

#include "host/host_translator.h"
#include "runtime/view_controller.h"

#include <QMainWindow>
#include <QPointer>

namespace Ui {
class MainHostWindow;
}

// The one window of the program. Its menu, title and initial frame come from
// main_host_window.ui; its content is App's root view. Menu and About box speak
// the interface language App has chosen, and follow it when the user changes it.
class MainHostWindow : public QMainWindow {
    Q_OBJECT
public:
    // Loads App from `appLibraryPath` (by default the App beside the program).
    explicit MainHostWindow(const QString& appLibraryPath = runtime::ViewController::defaultAppLibraryPath(),
                            QWidget* parent = nullptr);
    ~MainHostWindow() override;

    runtime::ViewController* viewController() const { return m_viewController; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Runs once the interface file is loaded: starts the engine, puts its view
    // in the window without giving up the window's frame, registers the plug-ins.
    void awakeFromNib(const QString& appLibraryPath);
    void showAbout();
    // Loads the texts for the default locale, the interface language App set.
    void followInterfaceLanguage();
    // Help > Try without a pen: the link goes on with a simulated pen.
    void tryWithoutPen();
    // Help > Keyboard shortcuts: App shows the list, with this window's own keys added.
    void showKeyboardShortcuts();

    std::unique_ptr<Ui::MainHostWindow> m_ui;
    HostTranslator m_translator;
    QPointer<runtime::ViewController> m_viewController;
};
