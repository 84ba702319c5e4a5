#pragma once

#include "ui/base/app_export.h"
#include "ui/widgets/page.h"

#include <QPointer>

class BLEStateProvider;
class MyFrameWidget;
class PageTopBar;
class QLabel;
class QToolButton;

// The page the home page opens when the user presses Connect. It asks the link
// to check the adapter and scan, shows the busy animation with a searching text
// and pairing instructions, and closes itself as soon as the link state reports
// a connection or a failure (with a toast). Closing it, by itself or by
// the back button, leaves the scan and a pending connection running.
class APP_EXPORT BleScanPage : public Page {
    Q_OBJECT
public:
    explicit BleScanPage(QWidget* parent = nullptr);
    ~BleScanPage() override;

    QToolButton* backButton() const;
    QLabel* titleLabel() const;
    QLabel* searchingLabel() const { return m_searching; }
    QLabel* instructionsLabel() const { return m_instructions; }
    MyFrameWidget* animation() const { return m_animation; }

protected:
    void initState() override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // The column's rebuild on a publication of the link state: reacts to it.
    void rebuild();
    void closePage();

    PageTopBar* m_bar;
    MyFrameWidget* m_animation;
    QLabel* m_searching;
    QLabel* m_instructions;
    QPointer<BLEStateProvider> m_state;
    bool m_closing = false;
};
