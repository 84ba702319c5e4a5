#include "host/main_host_window.h"

#include "host/generated_plugin_registrant.h"
#include "ui_main_host_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QMessageBox>
#include <QThreadPool>

MainHostWindow::MainHostWindow(const QString& appLibraryPath, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainHostWindow>()) {
    // Reading the system's font configuration takes longer than building this window and loading App,
    // neither of which draws text yet: it runs beside them. The font database is thread-safe, and
    // whatever needs a font first waits for it.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    m_ui->setupUi(this);
    connect(m_ui->actionQuit, &QAction::triggered, this, &QWidget::close);
    connect(m_ui->actionAbout, &QAction::triggered, this, &MainHostWindow::showAbout);
    connect(m_ui->actionTryWithoutPen, &QAction::triggered, this, &MainHostWindow::tryWithoutPen);
    connect(m_ui->actionKeyboardShortcuts, &QAction::triggered, this, &MainHostWindow::showKeyboardShortcuts);
    followInterfaceLanguage();
    awakeFromNib(appLibraryPath);
}

MainHostWindow::~MainHostWindow() {
    // App goes while the window that shows it is still whole.
    delete m_viewController.data();
}

void MainHostWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        followInterfaceLanguage();
    }
    QMainWindow::changeEvent(event);
}

void MainHostWindow::followInterfaceLanguage() {
    if (!m_translator.follow(QLocale())) {
        return;
    }
    m_ui->menuFile->setTitle(m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "&File")));
    m_ui->menuHelp->setTitle(m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "&Help")));
    m_ui->actionQuit->setText(m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "&Quit")));
    m_ui->actionTryWithoutPen->setText(
        m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "Try without a pen")));
    m_ui->actionKeyboardShortcuts->setText(
        m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "Keyboard shortcuts")));
    m_ui->actionAbout->setText(m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "&About quillhub")));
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

void MainHostWindow::showKeyboardShortcuts() {
    if (!m_viewController) {
        return;
    }
    // App lists the keys, its own and the ones of this window's menu handed along here.
    QVariantList hostKeys;
    for (const QAction* action : {m_ui->actionQuit}) {
        hostKeys.append(
            QVariantMap{{QStringLiteral("what"), QString(action->text()).remove(QLatin1Char('&'))},
                        {QStringLiteral("keys"), action->shortcut().toString(QKeySequence::PortableText)}});
    }
    m_viewController->messenger().send(
        QStringLiteral("app.channel.help"), {QStringLiteral("showKeyboardShortcuts"), hostKeys},
        [](const runtime::MethodReply& reply) {
            if (!reply.isSuccess()) {
                qWarning("keyboard shortcuts not shown: %s", qPrintable(reply.errorMessage));
            }
        });
}

void MainHostWindow::showAbout() {
    QMessageBox::about(this, m_translator.text(QT_TRANSLATE_NOOP("MainHostWindow", "About quillhub")),
                       m_translator
                           .text(QT_TRANSLATE_NOOP("MainHostWindow",
                                                   "<b>quillhub</b> %1<br>Desktop companion of the ORBIWand "
                                                   "scanning pen."))
                           .arg(QCoreApplication::applicationVersion()));
}
