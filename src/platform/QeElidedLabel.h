#pragma once
// A label of one line for a text that may be longer than its room: a name from outside (the
// company open in Tally) or a file's name. It shows its text as plain text, the start of it
// ended with "…" where the whole does not fit its width, and asks its layout for no more width
// than the "…": a long text never widens its window nor shows only its middle.

#include <QLabel>

class QeElidedLabel : public QLabel {
public:
    explicit QeElidedLabel(QWidget *parent = nullptr);

    // The text as the label draws it at its width now, on one line (QeText::OneLine): the whole
    // text when it fits, else the longest start that fits with "…" after it, cut between whole
    // characters as a reader sees them ("…" alone when no character fits). text() stays the
    // whole text.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The room the text is drawn in.
    QRect textRect() const;
    // The way the text runs, as a label takes it from its text.
    Qt::LayoutDirection direction() const;
};
