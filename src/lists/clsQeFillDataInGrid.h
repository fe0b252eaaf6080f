#pragma once
// Turns the result of one SQL text into a ready list in a grid: a serial-number column, one
// column per field headed and keyed by the field's name, display formats by field type, check
// boxes for flags, the id column hidden, cancelled rows red and struck through, rows coloured
// by a ColorID field. One instance serves one fill: set the options and Qry, call
// SetDataInGrid, drop the instance.

#include "core/QeRecordset.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QeFlexGrid;
class QeRowReader;

class clsQeFillDataInGrid : public QObject {
    Q_OBJECT
public:
    explicit clsQeFillDataInGrid(QObject *parent = nullptr);

    // True: the colorid and cancelstatus fields are hidden and colour their rows.
    bool UpdateRowColor() const { return m_updateRowColor; }
    void setUpdateRowColor(bool on) { m_updateRowColor = on; }
    bool UseHindiFont() const { return m_useHindiFont; }
    void setUseHindiFont(bool on) { m_useHindiFont = on; }
    int HindiStartCol() const { return m_hindiStartCol; }
    void setHindiStartCol(int col) { m_hindiStartCol = col; }
    int HindiEndCol() const { return m_hindiEndCol; }
    void setHindiEndCol(int col) { m_hindiEndCol = col; }
    void setUseAlterateRowColor(bool on) { m_useAlternateRowColor = on; }
    bool HideFirstCol() const { return m_hideFirstCol; }
    void setHideFirstCol(bool on) { m_hideFirstCol = on; }
    QString CustomDateFormat() const { return m_customDateFormat; }
    void setCustomDateFormat(const QString &format) { m_customDateFormat = format; }
    int ListSelectionStyle() const { return m_listSelectionStyle; }
    void setListSelectionStyle(int style) { m_listSelectionStyle = style; }
    int AutoSearchSetting() const { return m_autoSearchSetting; }
    void setAutoSearchSetting(int mode) { m_autoSearchSetting = mode; }
    int ColSortSetting() const { return m_colSortSetting; }
    void setColSortSetting(int mode) { m_colSortSetting = mode; }
    bool DontAddSrNoCol() const { return m_dontAddSrNoCol; }
    void setDontAddSrNoCol(bool on) { m_dontAddSrNoCol = on; }
    bool DontUseDateFormat() const { return m_dontUseDateFormat; }
    void setDontUseDateFormat(bool on) { m_dontUseDateFormat = on; }
    bool DontUseCurrencyFormat() const { return m_dontUseCurrencyFormat; }
    void setDontUseCurrencyFormat(bool on) { m_dontUseCurrencyFormat = on; }
    QString Qry() const { return m_qry; }
    void setQry(const QString &sql) { m_qry = sql; }
    // Where SetDataInGrid reads its rows: by default Qry through the program's connection. A
    // window that makes the very rows of Qry quicker than the engine runs it gives its own
    // reader: it hands each row over and gives the fields (as ReadRows does); false on failure.
    using RowSource = std::function<bool(const std::function<void(const QeRowReader &)> &row,
                                         std::vector<QeField> *fields)>;
    void setRowSource(RowSource source) { m_rowSource = std::move(source); }

    // Runs Qry and replaces the grid's whole content and column set with its rows.
    void SetDataInGrid(QeFlexGrid *grid);
    // The outline form of the fill: the first field becomes each row's data, rows with equal
    // values in column 0 are grouped under node rows, folded to the first level.
    QVariant CreateOutlineTree(QeFlexGrid *grid);

    // The text colour a ColorID value gives (0x00BBGGRR), or -1 for none.
    static qint64 ColorOfColorID(int colorId);

signals:
    // Raised before each record is added: the number of records and the 1-based record number.
    void CurProgress(int TotalRecords, int CurRecord);

private:
    bool m_updateRowColor = false;
    bool m_useHindiFont = false;
    int m_hindiStartCol = 0;
    int m_hindiEndCol = 0;
    bool m_useAlternateRowColor = false;
    bool m_hideFirstCol = true;
    QString m_customDateFormat;
    int m_listSelectionStyle = 0;
    int m_autoSearchSetting = 1;
    int m_colSortSetting = 5;
    bool m_dontAddSrNoCol = false;
    bool m_dontUseDateFormat = false;
    bool m_dontUseCurrencyFormat = false;
    QString m_qry;
    RowSource m_rowSource;
};
