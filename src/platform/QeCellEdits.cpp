/*
 * Finds cell-editing controls in a widget and its descendants through Of(), and finishes their
 * open edits across one form as Enter would, stopping at the first cell that refuses.
 */
#include "platform/QeCellEdits.h"

#include "platform/QeWindowActs.h"

#include <QWidget>

QeCellEdits *QeCellEdits::Of(QWidget *widget) { return dynamic_cast<QeCellEdits *>(widget); }

QList<QeCellEdits *> QeCellEdits::In(QWidget *widget)
{
    QList<QeCellEdits *> out;
    if (!widget)
        return out;
    if (QeCellEdits *own = Of(widget))
        out.push_back(own);
    for (QWidget *w : widget->findChildren<QWidget *>())
        if (QeCellEdits *edits = Of(w))
            out.push_back(edits);
    return out;
}

bool QeCellEdits::FinishEditsOf(QWidget *widget)
{
    QWidget *form = QeWindowActs::FormOf(widget);
    if (!form)
        return true;
    // The controls with an edit open, found first: finishing one may open or close another.
    QList<QeCellEdits *> editing;
    // Only controls whose own form is this one; one inside a nested form is left to it.
    for (QeCellEdits *c : In(form))
        if (c->IsEditing() && QeWindowActs::FormOf(dynamic_cast<QWidget *>(c)) == form)
            editing.push_back(c);
    for (QeCellEdits *c : editing)
        if (c->IsEditing() && !c->FinishAsEnter())
            return false;
    return true;
}
