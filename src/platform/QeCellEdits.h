#pragma once
// What a window's acts and entry habits ask of a control that edits cells in place (the grid):
// whether a cell is being typed, to finish it as Enter would or to drop it, and to say a refusal
// it left waiting. The grid answers it; the acts and habits ask without knowing the grid.

#include <QList>

class QWidget;

class QeCellEdits {
public:
    virtual ~QeCellEdits() = default;

    virtual bool IsEditing() const = 0;
    // Ends an open edit: commit (the cell may refuse) or drop it.
    virtual bool FinishEditing(bool commit = true) = 0;
    // Finishes an open edit as Enter would; false when the cell refused its text, which stays
    // in its editor with the focus.
    virtual bool FinishAsEnter() = 0;
    // Says the refusal of a text whose cell was left by a change of focus, when it has not been
    // said yet; false when none waits.
    virtual bool ShowPendingRefusal() = 0;
    // The widget a cell's editor is put in.
    virtual QWidget *EditorHost() const = 0;

    // The cell-editing controls inside `widget` (itself included).
    static QList<QeCellEdits *> In(QWidget *widget);
    // The control `widget` is, when it edits cells; null otherwise.
    static QeCellEdits *Of(QWidget *widget);
    // Finishes, as Enter would, the open edit of every such control of the form of `widget`;
    // false when a cell refuses its text (the refusal shown, its editor kept open).
    static bool FinishEditsOf(QWidget *widget);
};
