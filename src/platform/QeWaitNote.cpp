#include "platform/QeWaitNote.h"

#include "platform/QeWindowActs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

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
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_arrow = true;
    dialog->show();
}

bool QeWaitNote::KeepWaiting()
{
    if (m_cancelled) { return false; }
    if (!m_dialog && m_clock.elapsed() >= m_showAfterMs) { show(); }
    // Until the modal note stands, the user's keys and clicks wait: nothing else of the
    // program may start while the work runs.
    QApplication::processEvents(m_dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !m_cancelled;
}
