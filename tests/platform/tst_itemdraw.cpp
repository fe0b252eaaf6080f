// An item view's plain item drawn without the style's repeated layouts looks, pixel for pixel,
// as the style draws it, whatever its font, alignment, colours, selection and size; an item the
// plain drawing cannot show as the style would (a text cut short, more lines, a check box, the
// focus frame, a text centred across) is left to the style.
#include "platform/QeAppStyle.h"
#include "platform/grid/QeItemDraw.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>

namespace {

struct Item {
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QSize size;
    bool selected = false;
    bool active = true;
    bool wrap = false;
    QColor back = Qt::white;
    QColor fore = Qt::black;
};

QStyleOptionViewItem optionOf(const QTableView &view, const Item &item)
{
    QStyleOptionViewItem o;
    o.initFrom(&view);
    o.widget = &view;
    o.features = QStyleOptionViewItem::HasDisplay;
    if (item.wrap)
        o.features |= QStyleOptionViewItem::WrapText;
    o.text = item.text;
    o.font = item.font;
    o.fontMetrics = QFontMetrics(item.font);
    o.displayAlignment = item.alignment;
    o.rect = QRect(QPoint(3, 2), item.size);
    o.backgroundBrush = QBrush(item.back);
    o.palette.setColor(QPalette::Text, item.fore);
    o.state = QStyle::State_Enabled;
    if (item.active)
        o.state |= QStyle::State_Active;
    if (item.selected)
        o.state |= QStyle::State_Selected;
    o.viewItemPosition = QStyleOptionViewItem::Middle;
    return o;
}

// The item drawn on a white image a little larger than it: by the style, or plainly (a null
// image when the plain drawing leaves it to the style).
QImage drawn(const QTableView &view, const QStyleOptionViewItem &o, bool plain)
{
    QImage image(o.rect.size() + QSize(6, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    if (plain) {
        if (!QeItemDraw::DrawPlain(view.style(), o, &p, &view))
            return QImage();
    } else {
        view.style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, &view);
    }
    p.end();
    return image;
}

} // namespace

class TestItemDraw : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QeAppStyle::Install(); }
    void plainItemLooksAsTheStyleDrawsIt();
    void itemsLeftToTheStyle();
};

void TestItemDraw::plainItemLooksAsTheStyleDrawsIt()
{
    QTableView view;
    view.resize(300, 200);
    QFont carlito(QStringLiteral("Carlito"));
    carlito.setPointSizeF(11.25);
    QFont bold = carlito;
    bold.setBold(true);
    QFont struck(QStringLiteral("Liberation Sans"));
    struck.setPointSizeF(8.25);
    struck.setStrikeOut(true);
    const QStringList texts = {QStringLiteral("Shree Ganesh Trading Corporation"), QStringLiteral("12,34,567.50"),
                               QStringLiteral("SL/00123"), QStringLiteral("05-Dec-24."), QString(),
                               QStringLiteral("office affirm WAVE"), QStringLiteral("\u20b9 1,500.00")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                                        Qt::AlignRight | Qt::AlignBottom};
    int plain = 0, compared = 0;
    for (const QFont &font : {carlito, bold, struck}) {
        for (const QString &text : texts) {
            const int textPx = QFontMetrics(font).horizontalAdvance(text);
            for (const Qt::Alignment a : alignments) {
                for (int variant = 0; variant < 4; ++variant) {
                    Item item;
                    item.text = text;
                    item.font = font;
                    item.alignment = a;
                    // Room to spare, or just the text's width and margins; a row's usual height
                    // or a taller one.
                    item.size = QSize(textPx + (variant % 2 ? 7 : 60), variant < 2 ? 19 : 41);
                    item.selected = variant == 1;
                    item.active = variant != 3;
                    item.wrap = variant == 2;
                    item.back = variant == 3 ? QColor(220, 250, 250) : QColor(Qt::white);
                    item.fore = variant == 2 ? QColor(Qt::red) : QColor(Qt::black);
                    const QStyleOptionViewItem o = optionOf(view, item);
                    const QImage byStyle = drawn(view, o, false);
                    const QImage byPlain = drawn(view, o, true);
                    ++compared;
                    if (byPlain.isNull()) {
                        QVERIFY(a & Qt::AlignHCenter);
                        continue;
                    }
                    ++plain;
                    QVERIFY2(byPlain == byStyle, qPrintable(QStringLiteral("\"%1\" in %2, %3 x %4, alignment %5, variant %6")
                                                                .arg(text, font.family())
                                                                .arg(item.size.width())
                                                                .arg(item.size.height())
                                                                .arg(int(a))
                                                                .arg(variant)));
                }
            }
        }
    }
    // Every item here shows one line whole: only those centred across are left to the style.
    QCOMPARE(plain, compared - compared / 5);
}

void TestItemDraw::itemsLeftToTheStyle()
{
    QTableView view;
    Item item;
    item.font = view.font();
    item.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    item.text = QStringLiteral("Being goods sold vide bill 1234 to the party");
    item.size = QSize(60, 19);
    QStyleOptionViewItem cut = optionOf(view, item);
    item.size = QSize(400, 19);
    QStyleOptionViewItem whole = optionOf(view, item);
    QStyleOptionViewItem check = whole;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    QStyleOptionViewItem focus = whole;
    focus.state |= QStyle::State_HasFocus;
    QStyleOptionViewItem lines = whole;
    lines.text = QStringLiteral("one\ntwo");
    QStyleOptionViewItem wrapped = cut;
    wrapped.features |= QStyleOptionViewItem::WrapText;
    wrapped.rect.setHeight(60);
    QVERIFY(!drawn(view, whole, true).isNull());
    for (const QStyleOptionViewItem *o : {&cut, &check, &focus, &lines, &wrapped})
        QVERIFY(drawn(view, *o, true).isNull());
}

QTEST_MAIN(TestItemDraw)
#include "tst_itemdraw.moc"
