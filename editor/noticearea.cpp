/*
 * Keeps a column of named notice frames in a vertical layout and shows the area only while it
 * holds one. tell() finds a frame by its object name through notice(), or builds one with an icon,
 * a plain-text label named "text" and a close button, then sets the text and raises an
 * accessibility alert. takeBack() removes and deletes that frame and hides the area once the
 * layout is empty.
 */
#include "noticearea.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

// A frame a screen reader reads as an alert, named by its text.
class NoticeFrame : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;
};

QAccessibleInterface* noticeAccessible(const QString& key, QObject* object)
{
    // Matched by class name, so only NoticeFrame objects get the alert role; every other object is
    // left to other factories.
    if (key != QLatin1String("NoticeFrame") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
}

} // namespace

NoticeArea::NoticeArea(QWidget* parent)
    : QWidget(parent)
{
    // Installed once for all areas, by a static initialised when the first area is made.
    static const bool installed = [] {
        QAccessible::installFactory(noticeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    notices = new QVBoxLayout(this);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(0);
    hide();
}

QWidget* NoticeArea::notice(const QString& name) const
{
    for (int i = 0; i < notices->count(); ++i) {
        QWidget* shown = notices->itemAt(i)->widget();
        if (shown && shown->objectName() == name)
            return shown;
    }
    return nullptr;
}

void NoticeArea::tell(const QString& name, const QString& text)
{
    QWidget* frame = notice(name);
    QLabel* label = nullptr;
    if (frame) {
        // The label is found again by the object name given it below, so telling a name again only
        // swaps the text.
        label = frame->findChild<QLabel*>(QStringLiteral("text"));
    } else {
        auto* made = new NoticeFrame(this);
        made->setObjectName(name);
        made->setFrameShape(QFrame::StyledPanel);
        made->setAutoFillBackground(true);
        // The tooltip colours: a note laid on the page, in every theme.
        QPalette palette = made->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        made->setPalette(palette);
        auto* row = new QHBoxLayout(made);
        auto* icon = new QLabel(made);
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(side, side));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        label = new QLabel(made);
        label->setObjectName(QStringLiteral("text"));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label, 1);
        auto* close = new QToolButton(made);
        close->setAutoRaise(true);
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
        close->setToolTip(tr("Close this notice"));
        close->setAccessibleName(tr("Close this notice"));
        close->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the text
        row->addWidget(close, 0, Qt::AlignTop);
        // The name is captured, not the frame: a click after the frame is gone finds nothing to
        // remove.
        connect(close, &QToolButton::clicked, this, [this, name] { takeBack(name); });
        notices->addWidget(made);
        frame = made;
    }
    label->setText(text);
    // The frame's accessible name follows its text, so the alert below is read with the current
    // wording.
    frame->setAccessibleName(text);
    show();
    QAccessibleEvent told(frame, QAccessible::Alert);
    QAccessible::updateAccessibility(&told);
}

void NoticeArea::takeBack(const QString& name)
{
    if (QWidget* shown = notice(name)) {
        notices->removeWidget(shown);
        // Deleted later, because the close button's click that may have called this is still
        // running on a child of this frame.
        shown->deleteLater();
    }
    if (notices->isEmpty())
        hide();
}

#include "noticearea.moc"
