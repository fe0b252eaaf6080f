#pragma once
// A date box with a tick box in front of the date: ticked, the box holds its date; cleared, it
// holds no value and shows its date greyed. Dates are edited in the program's fixed English
// form whatever the user's locale says.

#include <QDateEdit>
#include <QDateTime>

class QCheckBox;

class QeCheckDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit QeCheckDateEdit(QWidget *parent = nullptr);

    // True while the tick box is ticked.
    bool HasValue() const;
    void setHasValue(bool on);
    // The date at midnight; an invalid value while the box holds no value.
    QDateTime Value() const;
    // The date shown, ticked or not, at midnight.
    QDateTime DateValue() const;
    void setDateValue(const QDateTime &date);

    QCheckBox *checkBox() const { return m_check; }

signals:
    // The tick box was ticked or cleared by the user or by setHasValue.
    void Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyState();

    QCheckBox *m_check;
};
