#pragma once

#include "ui/base/app_export.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers behind <coroutine>
#include "runtime/completer.h"
#endif

#include <QVariant>
#include <QWidget>

class Navigator;

// A screen on the page stack. The navigator owns it from push to pop.
class APP_EXPORT Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    // A page that goes away without being popped answers its pusher with an empty value.
    ~Page() override;

    // Asked by Navigator::maybePop (the Escape key, a back button): may the page go now?
    virtual bool willPop() { return true; }
    // True once the page was popped: it is on its way out, though not yet deleted. Work that
    // finishes after that has nobody to show its result to.
    bool isPopped() const { return m_popped; }

Q_SIGNALS:
    // The page was taken off the stack (deleted later, from the event loop).
    void popped();

protected:
    // Called once, from the event loop, after the page was first pushed: the
    // place for work that should not hold up showing the page.
    virtual void initState() {}

private:
    friend class Navigator;
    void runInitState();

    runtime::Completer<QVariant> m_result;
    bool m_initialised = false;
    bool m_popped = false;
};
