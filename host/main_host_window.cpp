#include "host/main_host_window.h"

#include "host/generated_plugin_registrant.h"
#include "ui_main_host_window.h"

#include <QCoreApplication>
#include <QMessageBox>

MainHostWindow::MainHostWindow(const QString& appLibraryPath, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainHostWindow>()) {
    m_ui->setupUi(this);
    connect(m_ui->actionQuit, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actionAbout, &QAction::triggered, this, &MainHostWindow::showAbout);
    connect(m_ui->actionTryWithoutPen, &QAction::triggered, this, &MainHostWindow::tryWithoutPen);
    awakeFromNib(appLibraryPath);
}

MainHostWindow::~MainHostWindow() {
    // App goes while the window that shows it is still whole.
    delete m_viewController.data();
}

void MainHostWindow::awakeFromNib(const QString& appLibraryPath) {
    m_viewController = new runtime::ViewController(appLibraryPath, this);
    const QRect frame = geometry();
    setCentralWidget(m_viewController->view());
    // Taking in the engine's view must not change the frame the interface file gave the window.
    setGeometry(frame);
    registerGeneratedPlugins(*m_viewController);
}

void MainHostWindow::tryWithoutPen() {
    if (m_viewController) {
        switchToSimulatedPen(*m_viewController);
    }
}

void MainHostWindow::showAbout() {
    QMessageBox::about(this, tr("About quillhub"),
                       tr("<b>quillhub</b> %1<br>Desktop companion of the ORBIWand scanning pen.")
                           .arg(QCoreApplication::applicationVersion()));
}
