// QeFlexGrid's open edits finished for their window: before the window acts (QeWindowActs
// decides when), each grid of the window with a cell being typed finishes it as Enter would.

#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

bool QeFlexGrid::FinishEditsOf(QWidget *widget) { return QeCellEdits::FinishEditsOf(widget); }

bool QeFlexGrid::finishAsEnter()
{
    const unsigned serial = m_editSerial;
    QWidget *editor = m_editor.data();
    const bool done = editor && !editor->property("qeDone").toBool() ? commitFromEditor(editor) : FinishEditing(true);
    if (!done) {
        // The refused text stays in its editor for the user to mend.
        if (m_editor)
            m_editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // An edit that AfterEdit opened on the next cell holds nothing typed: the window acts
    // without an editor open.
    if (m_editing && m_editSerial != serial)
        FinishEditing(false);
    return true;
}
