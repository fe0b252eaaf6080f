/*
 * Keeps the one opener table, which Install fills and Get hands out.
 */
#include "lists/QeOpeners.h"

#include <QtGlobal>

namespace QeOpeners {

namespace {
Table g_table;
bool g_installed = false;
}

void Install(const Table &table)
{
    g_table = table;
    g_installed = true;
}

const Table &Get(const char *opener)
{
    // Stops the program with the opener's name.
    if (!g_installed) { qFatal("The window openers are not in place: %s was asked for before start-up filled them", opener); }
    return g_table;
}

} // namespace QeOpeners
