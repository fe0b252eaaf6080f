#pragma once
// The setup list: the rows of one small look-up table (GST groups, product groups and
// categories, product units; godowns and states) added, changed and deleted in a grid.
// New and changed rows go through an editable record set the window keeps open while it
// lives; a delete is one statement, and what the database refuses is reported. A cell that
// holds a figure keeps its figure rule while it is typed.

#include "core/QeRecordset.h"
#include "platform/QeFigure.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QeFlexGrid;

class frmSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget *parent = nullptr);
    ~frmSetup() override;

    // Table, its key column, the query (empty: every row of the table), the caption and the
    // ids up to which rows cannot be deleted or edited (0: none protected).
    void Connect(const QString &TBName, const QString &AutoFld, const QString &SQL = QString(),
                 const QString &sCap = QString(), int AllowDeleteAfter_ID = 0, int AllowEditAfter_ID = 0);
    void SetDataInGrid(const QeRecordsetPtr &rs);
    void SetGridFormatString(const QeRecordsetPtr &rs);
    // True: browse mode; false: editing mode.
    void SetButtons(bool BVal);
    // Writes the row being added or edited; false only after "Can Not Save Record".
    bool SaveRecord();

    // The table, key column, query and caption of a setup kind; false for any other kind.
    struct Kind {
        QString table;
        QString keyColumn;
        QString sql;
        QString caption;
        int deleteAfter = 0;
        int editAfter = 0;
    };
    static bool SetupKind(int kind, Kind &out);

    bool IsAdding() const { return m_adding; }
    bool IsEditing() const { return m_editing; }
    int CurrentRow() const { return m_curRow; }
    QString TableName() const { return m_table; }

    // ---- controls ----
    QLabel *LBTitle;
    QPushButton *cmdAdd;
    QPushButton *cmdSave;
    QPushButton *cmdEdit;
    QPushButton *cmdCancel;
    QPushButton *cmdDel;
    QPushButton *cmdPrint;
    QPushButton *cmdExport;
    QPushButton *cmdClose;
    QeFlexGrid *fl;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDel_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    void cmdClose_Click();
    int selectedKey() const;
    QVariant cellValue(int fieldIndex, const QString &text) const;
    void releaseRecordset();

    QString m_table;
    QString m_keyCol;
    int m_deleteAfter = 0;
    int m_editAfter = 0;
    QeRecordsetPtr m_rs;
    std::vector<std::optional<QeFigure::Rule>> m_figureRules;   // by grid column
    int m_curRow = 0;
    bool m_adding = false;
    bool m_editing = false;
};
