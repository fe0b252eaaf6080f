#pragma once
// The type-to-search pick list: a search box over a grid with the rows of one query. Every
// change of the search box narrows the list to the rows whose search field holds the typed
// text (ignoring case, taken literally); Enter takes the highlighted row, Esc cancels.
// Opened only through ThisApp::PickFromPopup.

#include "core/QeRecordset.h"

#include <QDialog>
#include <QString>

#include <vector>

class QFrame;
class QLineEdit;
class QeFlexGrid;

class frmPopup_New : public QDialog {
    Q_OBJECT
public:
    explicit frmPopup_New(QWidget *parent = nullptr);
    ~frmPopup_New() override;

    // Prepares the list of a pick-list kind. Kind 0 lists the caller's ThisQry (its first
    // field the id) searched by thisSearchFld. SelID, SelName, Crt and thisIDFld are taken
    // and not used: the window always opens with an empty search box and the whole list.
    void Connect_PopupNew(int TypeID, int SelID = 0, const QString &SelName = QString(),
                          const QString &Crt = QString(), const QString &ThisQry = QString(),
                          const QString &thisIDFld = QString(), const QString &thisSearchFld = QString());

    // ---- results, read after the window has hidden itself ----
    bool pCancelled = false;
    int pSelID = 0;
    QString pSelName;

    // The query and search field of a fixed pick-list kind; false for a kind without one.
    static bool KindQuery(int TypeID, QString &sql, QString &searchFld);

    // ---- controls ----
    QFrame *Shape1;
    QLineEdit *txtName;
    QeFlexGrid *fg;

    // ---- procedures ----
    void BindRS();
    void Do_FilterRS();
    // Takes the grid's current row; fromGrid tells whether Enter came from the grid or from
    // the search box.
    void UpdateAndClose(bool fromGrid);
    void CloseBoundRS();

    QString ListSQL() const { return m_listSQL; }
    QString ListSearchFld() const { return m_listSearchFld; }
    int SearchColIndex() const { return m_searchColIndex; }
    // Data rows the grid shows now.
    int ShownRows() const;

    // Esc: cancelled, the rows released, the window hidden.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool txtName_KeyDown(QKeyEvent *event);
    bool fg_KeyDown(QKeyEvent *event);
    void txtName_GotFocus();
    void fg_GotFocus();
    void trap(const char *procedure, const QString &number, const QString &description) const;
    void fillGrid(const std::vector<int> &rows);

    QString m_listSQL;
    QString m_listSearchFld;
    int m_searchColIndex = -1;
    bool m_filterReady = false;
    QeRecordsetPtr BoundRS;
    // The rows of the query as texts, row by row; the search field's texts apart.
    int m_fieldCount = 0;
    std::vector<QString> m_cells;
    std::vector<QString> m_searchTexts;
};
