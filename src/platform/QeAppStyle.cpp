#include "platform/QeAppStyle.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace QeAppStyle {

namespace {

constexpr ScrollBarColours kLook{0xF0F0F0u, 0xC2C2C2u, 0xA6A6A6u, 0x7A7A7Au, 0x8C8C8Cu};

QColor rgb(unsigned v) { return QColor::fromRgb(QRgb(0xFF000000u | v)); }

class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // A label left to guess its format would draw a name, a file's name or a peer's status
        // that looks like markup as markup: labels show their text as it stands. A label made
        // to show markup says so (Qt::RichText) and keeps it.
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->textFormat() == Qt::AutoText) {
            label->setTextFormat(Qt::PlainText);
        }
    }
    using QProxyStyle::polish;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar) { return; }
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (!bar) { return; }
        // The arrows stay as the toolkit draws them; the track and the handle are drawn over.
        const QRect sub = subControlRect(control, bar, SC_ScrollBarSubPage, widget);
        const QRect add = subControlRect(control, bar, SC_ScrollBarAddPage, widget);
        const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (sub.isValid()) { painter->fillRect(sub, rgb(kLook.track)); }
        if (add.isValid()) { painter->fillRect(add, rgb(kLook.track)); }
        if (handle.isValid() && bar->maximum > bar->minimum) {
            const bool onHandle = bar->activeSubControls & SC_ScrollBarSlider;
            unsigned fill = kLook.handle;
            if (onHandle && (bar->state & State_Sunken)) { fill = kLook.handleDown; }
            else if (onHandle && (bar->state & State_MouseOver)) { fill = kLook.handleHover; }
            const QRect box = handle.adjusted(1, 1, -1, -1);
            painter->fillRect(box, rgb(fill));
            painter->setPen(rgb(kLook.frame));
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

// Faces the windows name that a Linux machine lacks, the toolkit's default "Sans Serif" among
// them, are drawn in DejaVu Sans, which the install step brings and in which the windows are
// laid out. Left to the machine, a missing face becomes whichever face its language prefers:
// with the fonts for the Indian scripts installed, a Hindi or Telugu desktop drew every window
// in its Lohit face, whose lines are up to twice as tall, and cut captions and boxes. A face the
// machine has is drawn as it is, and letters DejaVu Sans lacks still come from the faces that
// have them.
void useShippedFaces()
{
    for (const char *missing : {"Sans Serif", "MS Sans Serif", "Verdana", "Tahoma", "Trebuchet MS"}) {
        QFont::insertSubstitution(QString::fromLatin1(missing), QStringLiteral("DejaVu Sans"));
    }
    // The application's font may have been matched already: matched again, as it is described.
    QFont font;
    font.fromString(QApplication::font().toString());
    QApplication::setFont(font);
}

} // namespace

QStyle *Create() { return new AppStyle; }

void Install()
{
    // Once per application: a style set again would be a new object for every window to re-polish.
    static QPointer<QStyle> installed;
    if (installed && QApplication::style() == installed) { return; }
    useShippedFaces();
    QStyle *style = Create();
    QApplication::setStyle(style);
    installed = style;
}

ScrollBarColours ScrollBarLook() { return kLook; }

} // namespace QeAppStyle
