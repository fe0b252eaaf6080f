#pragma once
// Boxes that show figures show them whole: a box the user types a figure into is wide enough
// for the largest figure its rule takes, as typed; a label that shows a figure is wide enough
// for the largest its rule takes and grows with a longer one, and a figure its window still
// cannot give room to shows as "###", as a spreadsheet shows it, never as some of its digits.
// The rule itself (what a figure may be) is QeFigure's; grid columns of figures are QeFlexGrid's.

#include "platform/QeFigure.h"

#include <QLabel>
#include <QString>

class QLineEdit;
class QWidget;

namespace QeFigureBoxes {

// The rule's largest figure as a user may type it, grouped the Indian way with all its
// decimals ("99,99,99,99,999.99" for an amount): the longest text a box that keeps it takes.
QString LargestTyped(const QeFigure::Rule &rule);
// The rule's largest figure as the program writes it, plain with all its decimals
// ("99999999999.99" for an amount), with a minus when the rule takes figures below zero.
QString LargestPlain(const QeFigure::Rule &rule);

// Makes a box that keeps the rule at least wide enough to show its largest typed figure whole,
// now and when its font or style changes (QeControls::FitToText).
void FitTyped(QLineEdit *box, const QeFigure::Rule &rule);

// A label that shows a figure (a total, a balance). Its least width is its designed width, or
// the width of the rule's largest plain figure, or of the text it shows, whichever is most, so a
// layout gives it room for a longer figure. A figure it is still too narrow for (its window has
// no more room) is drawn as "###" and shown whole as the label's tool tip. Any other text (a
// word, "Overflow") shows as a label shows it. The largest figure of a rule is measured once
// for each font (and resolution) it is shown in, not each time a layout asks the label's size.
class FigureLabel : public QLabel {
public:
    FigureLabel(QWidget *parent, const QeFigure::Rule &rule, int designWidth = 0);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text the label draws: its text, or "###" when that figure does not fit.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect textRect() const;
    int roomAround() const;
    QString m_widest;
    int m_designWidth = 0;
};

// As many "#" as fit the width in the font, as a spreadsheet shows a figure its place is too
// narrow for (a label here, a grid's cell there). The run is measured as it is drawn: its
// characters' advances are not whole pixels, so a run is wider than so many times one "#" as
// the screen rounds it.
QString HashesFitting(const QFont &font, qreal width);

// How many times a rule's largest figure has been measured for a label so far: a test sees by
// it that the measure is taken once per font.
int LargestMeasuredCount();

// A framed, right-aligned figure label with its object name.
FigureLabel *MakeFigureLabel(QWidget *parent, const QString &name, const QeFigure::Rule &rule, int designWidth = 0);

} // namespace QeFigureBoxes
