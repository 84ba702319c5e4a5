/*
 * Keeps pages in a QStackedLayout and, beside it, a list of guarded pointers whose last entry is
 * the page on show. push() appends a page, makes it current and then waits on the page's own
 * completer; pop() takes the page off, shows the one below and completes that same completer,
 * which resumes the pusher. Escape goes through maybePop(), which keeps the bottom page and lets
 * the others refuse.
 */
#include "ui/widgets/navigator.h"

#include "ui/widgets/page.h"

#include <QShortcut>
#include <QStackedLayout>

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QStackedLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Escape is the keyboard's back button.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape counts only while the focus is on the navigator or something inside it.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { maybePop(); });
}

Navigator::~Navigator() {
    // Newest first, as if every page were popped.
    while (!m_pages.isEmpty()) {
        delete m_pages.takeLast().data();
    }
}

Navigator* Navigator::of(const QWidget* context) {
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* navigator = qobject_cast<const Navigator*>(widget)) {
            return const_cast<Navigator*>(navigator);
        }
    }
    return nullptr;
}

QCoro::Task<QVariant> Navigator::push(Page* page) {
    // Copied into the coroutine, so the await below does not reach through a page that may be gone
    // by then.
    const runtime::Completer<QVariant> result = page->m_result;
    m_pages.append(page);
    m_layout->addWidget(page);
    showTop();
    QPointer<Page> guard(page);
    QMetaObject::invokeMethod(
        page,
        [guard] {
            if (guard) {
                guard->runInitState();
            }
        },
        Qt::QueuedConnection);
    Q_EMIT pagesChanged();
    co_return co_await result;
}

bool Navigator::pop(const QVariant& result) {
    // A page deleted elsewhere leaves a null entry. Those on top are dropped first, so that a live
    // page gets popped.
    while (!m_pages.isEmpty() && !m_pages.last()) {
        m_pages.removeLast();
    }
    if (m_pages.isEmpty()) {
        return false;
    }
    Page* page = m_pages.takeLast();
    // Set before the signal, so slots on popped() already see isPopped() as true.
    page->m_popped = true;
    Q_EMIT page->popped();
    m_layout->removeWidget(page);
    page->hide();
    // Deferred: the page is still read below, and the click that led here may come from a button
    // on it.
    page->deleteLater();
    showTop();
    Q_EMIT pagesChanged();
    // Last: the pusher's continuation may push or pop again.
    runtime::Completer<QVariant> answer = page->m_result;
    answer.complete(result);
    return true;
}

bool Navigator::maybePop(const QVariant& result) {
    Page* page = top();
    if (!page || !canPop() || !page->willPop()) {
        return false;
    }
    return pop(result);
}

Page* Navigator::top() const {
    return m_pages.isEmpty() ? nullptr : m_pages.last().data();
}

void Navigator::showTop() {
    if (Page* page = top()) {
        m_layout->setCurrentWidget(page);
        if (!isVisible()) {
            return;
        }
        // Keyboard users land on the new page's first control, not on whatever the last page had.
        QWidget* target = page;
        if (page->focusPolicy() == Qt::NoFocus) {
            for (QWidget* next = page->nextInFocusChain(); next && next != page;
                 next = next->nextInFocusChain()) {
                // The focus chain runs through the whole window in a ring, hence the ancestor test
                // and the stop on coming back to the page. If nothing fits, the page itself takes
                // the focus.
                if (page->isAncestorOf(next) && next->isVisibleTo(page) &&
                    (next->focusPolicy() & Qt::TabFocus)) {
                    target = next;
                    break;
                }
            }
        }
        target->setFocus(Qt::OtherFocusReason);
    }
}
