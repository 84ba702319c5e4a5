#pragma once

#include "ui/base/app_export.h"
#include "ui/widgets/page.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

#include <QImage>
#include <QPixmap>

// The launch screen: the launch picture over the whole window for three
// seconds while the stored interface language is applied, a missing default
// scan-language choice is filled in and the synthesizer starts listing its
// voices; then the home page replaces it, so there is no way back to it.
class APP_EXPORT MyHomePage : public Page {
    Q_OBJECT
    // False while the page shows only its colour, the picture still being decoded: what watches for the
    // window's first finished frame (bench/startup_probe) waits for this.
    Q_PROPERTY(bool complete READ isComplete)
public:
    static constexpr int kLaunchDelayMs = 3000;
    // The launch picture for screens of `density` device pixels per logical pixel: the 2x one where the
    // 1x one would be blown up.
    static QString launchImagePath(qreal density = 1.0);

    // Starts decoding the launch picture on a worker thread, so that it is ready (or nearly)
    // when the first page is built. Called once at start; later calls do nothing until a page
    // has taken the picture.
    static void preloadLaunchImage();

    explicit MyHomePage(QWidget* parent = nullptr);
    ~MyHomePage() override;

    // Where the picture is drawn inside the page: as large as fits, centred, aspect kept.
    QRect imageRect() const;
    bool isComplete() const { return !m_image.isNull(); }

protected:
    void initState() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setImage(const QImage& image);
    QCoro::Task<void> _initLanguage();
    QCoro::Task<void> _checkSelectLanguage();
    void _openHomePage();
    void startSpeech();

    QPixmap m_image;
    QColor m_background;
    bool m_speechStarted = false;
};
