#include "ui/page/my_home_page.h"

#include "plugins/api/text_to_speech_plugin.h"
#include "ui/base/app_runtime.h"
#include "ui/base/clock.h"
#include "ui/languages/ui_utils.h"
#include "ui/log/logger_utils.h"
#include "ui/page/home_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/language_provider.h"
#include "ui/settings/shared_pre_utils.h"
#include "ui/widgets/navigator.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QFuture<QImage>& launchImageFuture() {
    static QFuture<QImage> future;
    return future;
}

// The pictures come in two densities: the 2x one where a screen has more than one and a half.
qreal launchImageRatio(qreal density) {
    return density > 1.5 ? 2.0 : 1.0;
}

} // namespace

QString MyHomePage::launchImagePath(qreal density) {
    return launchImageRatio(density) > 1.0 ? QStringLiteral(":/assets/images/ic_logo_windows@2x.png")
                                           : QStringLiteral(":/assets/images/ic_logo_windows.png");
}

void MyHomePage::preloadLaunchImage() {
    QFuture<QImage>& future = launchImageFuture();
    if (future.isValid()) {
        return;
    }
    // The densest screen decides: the window may open on it, and a picture drawn smaller loses nothing.
    const qreal density = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Decoding the picture takes longer than building the whole window: it runs beside it.
    future = QtConcurrent::run([density] {
        QImage image(launchImagePath(density));
        image.setDevicePixelRatio(launchImageRatio(density));
        return image;
    });
}

MyHomePage::MyHomePage(QWidget* parent)
    : Page(parent)
    , m_background(palette().color(QPalette::Window)) {
    setObjectName(QStringLiteral("MyHomePage"));
    // A screen reader announces the product while the picture shows.
    setAccessibleName(QStringLiteral("ORBIwand"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Nothing here takes input: keys go to the window as a whole.
    setFocusPolicy(Qt::NoFocus);

    preloadLaunchImage();
    QFuture<QImage> future = launchImageFuture();
    // The page keeps its own copy: the decoded picture (4 MB) is not kept for the life of the program.
    launchImageFuture() = QFuture<QImage>();
    if (future.isFinished()) {
        setImage(future.result());
    } else {
        // The window shows at once in the theme's colour; the picture follows when decoded.
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
            setImage(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(future);
    }
}

void MyHomePage::setImage(const QImage& image) {
    if (image.isNull()) {
        return;
    }
    // The picture fades into its own corner colour: the box around it takes that colour, so
    // a window of any shape shows one picture and no bands.
    m_background = image.pixelColor(0, 0);
    m_image = QPixmap::fromImage(image);
    update();
}

MyHomePage::~MyHomePage() = default;

QRect MyHomePage::imageRect() const {
    if (m_image.isNull()) {
        return {};
    }
    const QSize natural = m_image.deviceIndependentSize().toSize();
    const QSize fitted = natural.scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

void MyHomePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(imageRect(), m_image);
        if (!m_speechStarted) {
            m_speechStarted = true;
            // Once this frame is out, not before: starting the synthesizer costs a core for a while.
            QTimer::singleShot(0, this, &MyHomePage::startSpeech);
        }
    }
}

void MyHomePage::startSpeech() {
    // The synthesizer takes seconds to start and list its voices on a cold start: that happens
    // while the picture shows, and the home page finds the list (or the listing under way, which
    // it joins) and a server that reads at once. The result is the home page's; not awaited.
    if (const std::shared_ptr<TextToSpeechPlugin> tts = AppRuntime::plugin<TextToSpeechPlugin>()) {
        tts->voices();
    }
}

void MyHomePage::initState() {
    // Neither start is waited for: the home page comes after three seconds whatever they do.
    _initLanguage();
    _checkSelectLanguage();
    // Precise: a coarse timer may fire up to 5% (150 ms) early.
    QTimer::singleShot(kLaunchDelayMs, Qt::PreciseTimer, this, &MyHomePage::_openHomePage);
}

QCoro::Task<void> MyHomePage::_initLanguage() {
    // The holder outlives this page: a language read after the home page came still applies.
    QPointer<AppScope> scope = AppScope::of(this);
    const QString code = co_await SharedPreUtils::getAppLanguage();
    const QLocale locale = UIUtils::getLocaleLanguage(code);
    if (scope) {
        scope->languageProvider().changeLanguage(locale);
    }
}

QCoro::Task<void> MyHomePage::_checkSelectLanguage() {
    const QString stored = co_await SharedPreUtils::getSelectLanguage();
    if (!stored.isEmpty()) {
        co_return; // a stored choice is never replaced
    }
    const QString id = co_await UIUtils::getDefaultConfigLanguage();
    LoggerUtils::d(QStringLiteral("set default select language:") + id);
    if (!id.isEmpty()) {
        // Not awaited: the store logs a failure, and the next start works the language out again.
        SharedPreUtils::setSelectLanguage(id);
    }
}

void MyHomePage::_openHomePage() {
    LoggerUtils::d(QStringLiteral("==launch webview page ") +
                   Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000"));
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        return;
    }
    // Replaces this page: the home page becomes the bottom of the stack.
    navigator->pop();
    navigator->push(new HomePage);
}
