#ifndef NOFOCUSRECTANGLESTYLE_H
#define NOFOCUSRECTANGLESTYLE_H

#include <QCommonStyle>

// The tool dialogs' buttons and lists show no dotted focus rectangle.
class NoFocusRectangleStyle : public QCommonStyle
{
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// The buttons of the tool dialogs (phonetic lookup, comparison): pale gold
// with a khaki border, lighter under the pointer, pressed in when pressed.
QString toolDialogButtonStyleSheet();

#endif // NOFOCUSRECTANGLESTYLE_H
