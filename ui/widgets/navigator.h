#pragma once

#include "ui/base/app_export.h"

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class Page;
class QStackedLayout;

// The page stack: one page visible at a time, the newest on top.
class APP_EXPORT Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that `context` is shown in; null outside any.
    static Navigator* of(const QWidget* context);

    // Shows `page` on top and takes ownership. The push happens before this
    // returns; the task completes with the value the page is popped with (an
    // empty value when it goes away otherwise). Dropping the task is fine.
    QCoro::Task<QVariant> push(Page* page);
    // Removes the top page and answers its pusher with `result`. False when empty.
    bool pop(const QVariant& result = {});
    // Pops the top page if there is one below it and the page agrees (Page::willPop).
    bool maybePop(const QVariant& result = {});

    bool canPop() const { return depth() > 1; }
    int depth() const { return static_cast<int>(m_pages.size()); }
    Page* top() const;

Q_SIGNALS:
    void pagesChanged();

private:
    void showTop();

    QStackedLayout* m_layout;
    QList<QPointer<Page>> m_pages;
};
