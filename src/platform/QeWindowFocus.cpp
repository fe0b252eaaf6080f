// The first control of a window: put in front once the window is shown and again at its first
// activation after each showing.
#include "platform/QeWindowFocus.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace QeWindowFocus {

namespace {

constexpr char kStarterName[] = "qe_firstfocus";

bool canTakeFocus(const QWidget *window, const QWidget *w)
{
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The control itself when it can take the focus, else the next one in the tab order that can.
QWidget *startControl(QWidget *window, QWidget *first)
{
    if (!first || !window->isAncestorOf(first)) { return nullptr; }
    QWidget *w = first;
    do {
        if (window->isAncestorOf(w) && canTakeFocus(window, w)) { return w; }
        w = w->nextInFocusChain();
    } while (w && w != first);
    return nullptr;
}

class Starter : public QObject {
public:
    Starter(QWidget *window, std::function<QWidget *()> first)
        : QObject(window), m_window(window), m_first(std::move(first))
    {
        setObjectName(QLatin1String(kStarterName));
        window->installEventFilter(this);
    }

    void setFirst(std::function<QWidget *()> first) { m_first = std::move(first); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window) { return false; }
        switch (event->type()) {
        case QEvent::Show:
            m_awaitingActivation = true;
            focusFirst();
            break;
        case QEvent::WindowActivate:
            if (m_awaitingActivation) {
                m_awaitingActivation = false;
                focusFirst();
            }
            break;
        case QEvent::Hide:
            m_awaitingActivation = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusFirst()
    {
        if (!m_window || !m_first) { return; }
        if (QWidget *w = startControl(m_window, m_first())) { w->setFocus(Qt::OtherFocusReason); }
    }

    QPointer<QWidget> m_window;
    std::function<QWidget *()> m_first;
    bool m_awaitingActivation = false;
};

} // namespace

void StartIn(QWidget *window, QWidget *first)
{
    QPointer<QWidget> control(first);
    StartIn(window, std::function<QWidget *()>([control] { return control.data(); }));
}

void StartIn(QWidget *window, std::function<QWidget *()> first)
{
    if (!window) { return; }
    // Naming the first control again replaces the earlier choice.
    if (auto *existing = window->findChild<QObject *>(QLatin1String(kStarterName), Qt::FindDirectChildrenOnly)) {
        static_cast<Starter *>(existing)->setFirst(std::move(first));
        return;
    }
    new Starter(window, std::move(first));
}

} // namespace QeWindowFocus
