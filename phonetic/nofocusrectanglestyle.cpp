/*
 * Overrides two drawing steps of the common style, skipping the focus frame on list widgets and
 * push buttons and skipping the push-button control inside tree widgets, and supplies the tool
 * dialogs' shared button style sheet.
 */
#include "nofocusrectanglestyle.h"

#include <QWidget>

void NoFocusRectangleStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                          const QWidget* widget) const
{
    // inherits() matches subclasses too; with no widget the element is drawn as usual.
    if (element == PE_FrameFocusRect && widget
        && (widget->inherits("QListWidget") || widget->inherits("QPushButton")))
        return;
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}

void NoFocusRectangleStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    if (element == CE_PushButton && widget && widget->inherits("QTreeWidget"))
        return;
    QCommonStyle::drawControl(element, option, painter, widget);
}

QString toolDialogButtonStyleSheet()
{
    // When pressed, the left and top padding grow from 3 to 5 pixels, which shifts the label two
    // pixels down and to the right.
    return QStringLiteral(
        // Their own text colour: on their pale faces a dark desktop's white
        // text would not read.
        "QPushButton { background-color: palegoldenrod; color: black; border-width: 2px; border-color: darkkhaki; "
        "border-style: solid; border-radius: 5; padding: 3px; min-width: 9ex; min-height: 2.5ex; }\n"
        "QPushButton:hover { background-color: khaki; }\n"
        "QPushButton:pressed { padding-left: 5px; padding-top: 5px; background-color: #d0d67c; }\n"
        "QPushButton:disabled { color: #57573e; }");
}
