// QeRedrawOff: a grid's drawing held off for the length of a scope and given back as it ends,
// also when an error ends it. The grid's own Redraw setting does the work; this only pairs it.
#include "platform/grid/QeFlexGrid.h"

#include <exception>

QeRedrawOff::QeRedrawOff(QeFlexGrid *grid, std::optional<int> endMode)
    : m_grid(grid), m_endMode(endMode), m_errorsBefore(std::uncaught_exceptions())
{
    if (!grid)
        return;
    m_found = grid->Redraw();
    grid->setRedraw(int(QeFlexGrid::flexRDNone));
}

QeRedrawOff::~QeRedrawOff() noexcept(false)
{
    if (!m_held)
        return;
    if (std::uncaught_exceptions() == m_errorsBefore) {
        End();
        return;
    }
    m_held = false;
    if (!m_grid)
        return;
    try {
        m_grid->setRedraw(m_found);
    } catch (...) {
        // The error already passing is the one to report; the setting itself is back, as the
        // grid takes it before it draws.
    }
}

void QeRedrawOff::End()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_grid)
        m_grid->setRedraw(m_endMode.value_or(m_found));
}
