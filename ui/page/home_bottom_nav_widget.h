#pragma once

#include "ui/base/app_export.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

#include <QTimer>
#include <QWidget>

#include <array>

class QProgressBar;
class QToolButton;

// The export bar at the bottom of the home page: txt, Word (RTF) and PDF. A tap
// writes the whole text to a new file in the application folder and asks the
// desktop to open it; the item that last started an export stays highlighted.
// Writing runs off the UI thread; a thin busy bar shows while a slow export
// (a long PDF) is being made.
class APP_EXPORT HomeBottomNavWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItems = 3;
    // An export that takes longer than this shows the busy bar.
    static constexpr int kBusyDelayMs = 250;

    explicit HomeBottomNavWidget(QWidget* parent = nullptr);
    ~HomeBottomNavWidget() override;

    int currentIndex() const { return _currentIndex; }
    QToolButton* item(int index) const { return m_items.at(static_cast<size_t>(index)); }
    // Whether the item is drawn highlighted (the one that last started an export).
    bool isHighlighted(int index) const;
    QProgressBar* busyBar() const { return m_busyBar; }
    // Exports started and not yet written.
    int exportsRunning() const { return m_running; }

    // The platform line logged before a written file is opened, for this build's platform.
    static QString platformLine();

    QCoro::Task<void> _onTabTapped(int index);

Q_SIGNALS:
    // After each tap has run to its end (for the busy bar and tests).
    void exportFinished(int index, const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showHighlight();
    void exportStarted();
    void exportEnded();

    int _currentIndex = 0;
    std::array<QToolButton*, kItems> m_items{};
    QProgressBar* m_busyBar;
    QTimer m_busyDelay;
    int m_running = 0;
};
