#include "platform/QeWaitNote.h"

#include "platform/QeWindowActs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::function<qint64()> g_clock;

// The most the waiting events wait while work that knows how far it is runs: often enough for
// the note to repaint and its Cancel to answer, seldom enough to cost the work nothing.
constexpr qint64 EventsEveryMs = 40;

// The steps of the bar: fine enough for any work.
constexpr int BarSteps = 1000;

} // namespace

void QeWaitNote::SetClock(std::function<qint64()> clock) { g_clock = std::move(clock); }

QeWaitNote::QeWaitNote(QWidget *parent, const QString &text, int showAfterMs)
    : m_parent(parent), m_text(text), m_showAfterMs(showAfterMs)
{
    m_clock.start();
}

QeWaitNote::~QeWaitNote()
{
    delete m_dialog.data();
    if (m_arrow) { QApplication::restoreOverrideCursor(); }
}

qint64 QeWaitNote::now()
{
    const qint64 t = g_clock ? g_clock() : m_clock.elapsed();
    if (m_start < 0) { m_start = t; }
    return t;
}

void QeWaitNote::show()
{
    auto *dialog = new QDialog(m_parent ? m_parent->window() : nullptr);
    dialog->setObjectName(QLatin1String(kObjectName));
    dialog->setWindowTitle(QApplication::applicationDisplayName());
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *label = new QLabel(m_text, dialog);
    auto *bar = new QProgressBar(dialog);
    bar->setRange(0, 0);   // no measure of how far: a moving bar
    bar->setTextVisible(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QLatin1String(kCancelName));
    cancel->setAutoDefault(false);
    QeWindowActs::SetButtonKind(cancel, QeWindowActs::ButtonKind::DropsTyping);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(bar);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    // Cancel, Esc and closing the note all reject it.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { m_cancelled = true; });
    m_dialog = dialog;
    m_bar = bar;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_arrow = true;
    dialog->show();
}

bool QeWaitNote::KeepWaiting()
{
    if (m_cancelled) { return false; }
    if (!m_dialog && now() - m_start >= m_showAfterMs) { show(); }
    // Until the modal note stands, the user's keys and clicks wait: nothing else of the
    // program may start while the work runs.
    QApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_cancelled;
}

bool QeWaitNote::KeepWaiting(qint64 done, qint64 total)
{
    if (m_cancelled) { return false; }
    const qint64 t = now();
    const bool coming = !m_dialog && t - m_start >= m_showAfterMs;
    if (coming) { show(); }
    if (m_bar && total > 0) {
        if (m_bar->maximum() != BarSteps) { m_bar->setRange(0, BarSteps); }
        m_bar->setValue(int(std::clamp(done, qint64(0), total) * BarSteps / total));
    }
    if (coming || m_lastEvents < 0 || t - m_lastEvents >= EventsEveryMs) {
        m_lastEvents = t;
        QApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    return !m_cancelled;
}

std::function<bool(qint64, qint64)> QeWaitNote::Progress()
{
    return [this](qint64 done, qint64 total) { return KeepWaiting(done, total); };
}
