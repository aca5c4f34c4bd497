/*
 * Gives Qt's accessibility layer interfaces for widgets that paint their own controls, so screen
 * readers can name, read and work them. factory picks an interface class by the widget's class
 * name, and for labels also by object name; install registers factory with Qt once.
 * StripAccessible registers one StripControl per control in controlzones::tabOrder and keeps their
 * ids in that order, so a child's index is its place in Tab's order. Values set by a reader are
 * turned into the widgets' own setters or signals, as a click or a drag would.
 */
#include "accessiblecontrols.h"

#include "buttonstrip.h"
#include "controlzones.h"
#include "idlescreen.h"
#include "segmentslider.h"
#include "waveformview.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVector>

using controlzones::Control;

namespace {

// Looks texts up in the "accessiblecontrols" context, the same context the QT_TRANSLATE_NOOP marks
// below name.
QString translated(const char* text)
{
    return QCoreApplication::translate("accessiblecontrols", text);
}

// "1:05.3": a time a learner reads, to a tenth of a second.
QString timeText(int64_t microseconds)
{
    // Negative times show as 0. Example: 65,300,000 µs is 65.3 s, which is 1 minute with 5.3 s
    // left. "5.3" is padded to "05.3", giving "1:05.3".
    const double seconds = std::max<int64_t>(microseconds, 0) / 1e6;
    const int minutes = static_cast<int>(seconds / 60);
    return QStringLiteral("%1:%2").arg(minutes).arg(QLocale().toString(seconds - minutes * 60, 'f', 1).rightJustified(4, QLatin1Char('0')));
}

// One control of the strip: it has no widget of its own, so its interface
// is registered with Qt's cache by the strip's and lives as long as that.
class StripControl : public QAccessibleInterface, public QAccessibleActionInterface, public QAccessibleValueInterface
{
public:
    // The strip is held by a QPointer, so once the strip is gone isValid turns false and each
    // method below answers empty or does nothing.
    StripControl(ButtonStrip* owner, Control shown)
        : strip(owner)
        , control(shown)
    {
    }

    bool isValid() const override { return strip; }
    // There is no QObject of its own: Qt knows it only by the id the strip registered it under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip ? strip->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!strip)
            return {};
        switch (kind) {
        case QAccessible::Name: return strip->controlName(control);
        case QAccessible::Description: return ButtonStrip::controlDescription(control);
        case QAccessible::Value:
            // The volume reads "silenced" while muted, otherwise as whole per cent (0.73 reads "73
            // %"). The speed reads as the strip shows it, with a "×".
            if (control == Control::Volume)
                return strip->isMuted() ? translated(QT_TRANSLATE_NOOP("accessiblecontrols", "silenced")) : QStringLiteral("%1 %").arg(std::lround(strip->volume() * 100));
            if (control == Control::Speed)
                return QLocale().toString(strip->shownSpeed(), 'f', 1) + QChar(0x00d7);
            return {};
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!strip)
            return {};
        // controlzones gives the rectangle in strip coordinates. Accessibility wants screen
        // coordinates, so the rectangle's corner is mapped to the screen.
        const QRect local = controlzones::controlRect(control, strip->width(), strip->height());
        return QRect(strip->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        if (isValued())
            return QAccessible::Slider;
        return control == Control::Mute ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!strip)
            return state;
        state.focusable = true;
        // A control is focused only while the strip itself has focus and the strip's keyboard
        // index points at that control.
        state.focused = strip->hasFocus() && strip->focusedControl() == control;
        state.invisible = !strip->isVisible();
        state.disabled = !strip->isEnabled();
        if (control == Control::Mute) {
            state.checkable = true;
            state.checked = strip->isMuted();
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType kind) override
    {
        if (kind == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        // Only the volume and the speed offer a value interface. Other controls answer nullptr, so
        // readers treat them as plain buttons and a check box.
        if (kind == QAccessible::ValueInterface && isValued())
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // Pressed as by a click; the volume and the speed also step.
    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (isValued())
            names << increaseAction() << decreaseAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!strip)
            return;
        // The increase and decrease names give steps of +1 and -1. Any other name falls through to
        // the press, which for the volume toggles the silence and for the speed opens its menu.
        const int step = name == increaseAction() ? 1 : name == decreaseAction() ? -1 : 0;
        if (step != 0 && control == Control::Volume)
            strip->stepVolume(step);
        else if (step != 0 && control == Control::Speed)
            emit strip->speedStep(step);
        else if (name == pressAction())
            strip->pressControl(control);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The volume in per cent of the full; the speed as the factor shown.
    QVariant currentValue() const override
    {
        if (!strip)
            return {};
        if (control == Control::Speed)
            return strip->shownSpeed();
        // While muted the value is 0 whatever the knob shows, which matches the "silenced" text.
        return strip->isMuted() ? 0.0 : std::round(strip->volume() * 100);
    }
    void setCurrentValue(const QVariant& value) override
    {
        if (!strip)
            return;
        // A volume in per cent becomes the fraction setVolume takes, and setVolume clamps it. A
        // speed becomes whole steps of 0.1 from the shown one: shown 1.0 and asked 0.7 gives
        // lround(-3.0), so speedStep(-3).
        if (control == Control::Volume)
            strip->setVolume(value.toDouble() / 100);
        else
            emit strip->speedStep(static_cast<int>(std::lround((value.toDouble() - strip->shownSpeed()) * 10)));
    }
    // Speed runs from 0.5× to 1.5× in tenths. Volume runs from 0 to 100 % in steps of 10, as
    // stepVolume moves it.
    QVariant maximumValue() const override { return control == Control::Speed ? 1.5 : 100.0; }
    QVariant minimumValue() const override { return control == Control::Speed ? 0.5 : 0.0; }
    QVariant minimumStepSize() const override { return control == Control::Speed ? 0.1 : 10.0; }

private:
    bool isValued() const { return control == Control::Volume || control == Control::Speed; }

    QPointer<ButtonStrip> strip;
    Control control;
};

// The strip: a tool bar whose children are its controls, in Tab's order.
class StripAccessible : public QAccessibleWidget
{
public:
    explicit StripAccessible(ButtonStrip* strip)
        : QAccessibleWidget(strip, QAccessible::ToolBar, translated(QT_TRANSLATE_NOOP("accessiblecontrols", "Player Controls")))
    {
        // Registers one interface per control with Qt's cache and keeps the ids in Tab's order;
        // child indexes rely on that order.
        for (Control control : controlzones::tabOrder())
            ids.append(QAccessible::registerAccessibleInterface(new StripControl(strip, control)));
    }
    ~StripAccessible() override
    {
        // The children are deleted here, along with the tool bar that registered them.
        for (QAccessible::Id id : std::as_const(ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(ids.size()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < ids.size() ? QAccessible::accessibleInterface(ids[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The cache gives each registered interface one id, so the id's place in ids is the
        // child's index. An interface that is not among them gives -1.
        return int(ids.indexOf(QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child))));
    }
    QAccessible::State state() const override
    {
        // The keyboard is on one of its controls, which says so.
        QAccessible::State state = QAccessibleWidget::state();
        if (static_cast<const ButtonStrip*>(widget())->focusedControl())
            state.focused = false;
        return state;
    }
    QAccessibleInterface* focusChild() const override
    {
        const auto* strip = static_cast<const ButtonStrip*>(widget());
        const auto control = strip->focusedControl();
        if (!strip->hasFocus() || !control)
            return nullptr;
        // The focused control's place in Tab's order is also its child index, because the
        // constructor registered the children in that order.
        return child(int(controlzones::tabOrder().indexOf(*control)));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, and each child's rect is already mapped to the screen,
        // so they compare directly. The first control that contains the point wins.
        for (int i = 0; i < ids.size(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }

private:
    QVector<QAccessible::Id> ids;
};

// The position bar: a slider from 0 to 100 % of the recording.
class PositionAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit PositionAccessible(SegmentSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider, translated(QT_TRANSLATE_NOOP("accessiblecontrols", "Position")))
    {
    }
    void* interface_cast(QAccessible::InterfaceType kind) override
    {
        if (kind == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(kind);
    }
    QString text(QAccessible::Text kind) const override
    {
        // Reads as whole per cent: 30.8 reads "31 %".
        if (kind == QAccessible::Value)
            return QStringLiteral("%1 %").arg(std::lround(currentValue().toDouble()));
        if (kind == QAccessible::Description)
            return translated(QT_TRANSLATE_NOOP("accessiblecontrols", "Where the recording is; the arrow keys go 30 seconds back or on"));
        return QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override
    {
        const auto* slider = static_cast<const SegmentSlider*>(widget());
        // Gives value() as a share of the widget's width, in per cent to a tenth. A width of 0,
        // before layout, gives 0 rather than a division by zero.
        return slider->width() > 0 ? std::round(slider->value() * 1000 / slider->width()) / 10 : 0.0;
    }
    void setCurrentValue(const QVariant& value) override
    {
        auto* slider = static_cast<SegmentSlider*>(widget());
        // Moves nothing directly. The fraction, clamped to 0..1 (42 gives 0.42, 150 gives 1.0),
        // goes out through valueChanged as if the learner had moved the bar.
        emit slider->valueChanged(std::clamp(value.toDouble() / 100, 0.0, 1.0));
    }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }
};

// The waveform: a chart whose value is where the recording is, in
// seconds, and whose description is the loop between its marks.
class WaveformAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit WaveformAccessible(waveform::WaveformView* view)
        : QAccessibleWidget(view, QAccessible::Chart, translated(QT_TRANSLATE_NOOP("accessiblecontrols", "Waveform")))
    {
    }
    void* interface_cast(QAccessible::InterfaceType kind) override
    {
        if (kind == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(kind);
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto* view = static_cast<const waveform::WaveformView*>(widget());
        // Times are in microseconds, measured from the start of the span, so the recording reads
        // from "0:00.0".
        if (kind == QAccessible::Value)
            return timeText(view->playhead() - view->spanFrom());
        if (kind == QAccessible::Description) {
            // Marks at or beyond both ends of the span mean there is no loop.
            if (view->markIn() <= view->spanFrom() && view->markOut() >= view->spanTo())
                return translated(QT_TRANSLATE_NOOP("accessiblecontrols", "The sound of the whole recording, without a loop"));
            return translated(QT_TRANSLATE_NOOP("accessiblecontrols", "The loop from %1 to %2"))
                .arg(timeText(view->markIn() - view->spanFrom()), timeText(view->markOut() - view->spanFrom()));
        }
        return QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override
    {
        const auto* view = static_cast<const waveform::WaveformView*>(widget());
        // Seconds to a tenth, never below 0. Example: 12,345,678 µs past the span's start is
        // 123.45678 tenths, rounded to 123, which gives 12.3.
        return std::round(std::max<int64_t>(view->playhead() - view->spanFrom(), 0) / 1e5) / 10;
    }
    void setCurrentValue(const QVariant& value) override
    {
        auto* view = static_cast<waveform::WaveformView*>(widget());
        // Turns seconds back into microseconds from the span's start: 12.3 plays from spanFrom +
        // 12,300,000. The view emits playFrom rather than moving itself.
        emit view->playFrom(view->spanFrom() + static_cast<int64_t>(value.toDouble() * 1e6));
    }
    QVariant maximumValue() const override
    {
        const auto* view = static_cast<const waveform::WaveformView*>(widget());
        // The span's length in seconds to a tenth, with the same rounding as currentValue.
        return std::round((view->spanTo() - view->spanFrom()) / 1e5) / 10;
    }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.1; }
};

// The idle screen stands for its one button.
class OpenButtonAccessible : public QAccessibleWidget
{
public:
    explicit OpenButtonAccessible(IdleScreen* screen)
        : QAccessibleWidget(screen, QAccessible::Button, translated(QT_TRANSLATE_NOOP("accessiblecontrols", "Open a Recording…")))
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description)
            return translated(QT_TRANSLATE_NOOP("accessiblecontrols", "Choose a video or sound file to practise with (Ctrl+O)"));
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        // The press emits the idle screen's click signal, as a mouse click would. The focus action
        // is left to QAccessibleWidget.
        if (name == pressAction())
            emit static_cast<IdleScreen*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

// A note over the picture: an alert, read out as it shows.
class NoticeAccessible : public QAccessibleWidget
{
public:
    explicit NoticeAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::AlertMessage)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        // The name is the note's own text, so the alert reads out what the note says.
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // These interfaces call QWidget methods, so an object that is not a widget is left to Qt's
    // defaults, as is every class not named below.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ButtonStrip"))
        return new StripAccessible(static_cast<ButtonStrip*>(object));
    if (className == QLatin1String("SegmentSlider"))
        return new PositionAccessible(static_cast<SegmentSlider*>(object));
    // The name includes the namespace, as the meta-object gives it.
    if (className == QLatin1String("waveform::WaveformView"))
        return new WaveformAccessible(static_cast<waveform::WaveformView*>(object));
    if (className == QLatin1String("IdleScreen"))
        return new OpenButtonAccessible(static_cast<IdleScreen*>(object));
    // Only the label named "notice" is an alert; other labels keep Qt's own interface.
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("notice"))
        return new NoticeAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

namespace accessiblecontrols {

void install()
{
    // A function-local static is initialised once, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace accessiblecontrols
