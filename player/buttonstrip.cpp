/*
 * Paints the player's row of controls and turns clicks, drags, the wheel and keys into signals:
 * commanded for most controls, speedStep and speedMenu for the speed, and volumeChanged for the
 * volume. Every position comes from controlzones for the current width and height. The index
 * focused into controlzones::tabOrder names the one control the keyboard works while the strip has
 * focus. Each change a reader should hear goes through announce, which tells Qt's accessibility
 * layer about it using the control's place in Tab's order as the child index.
 */
#include "buttonstrip.h"

#include "keytable.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using controlzones::Control;

namespace {

QString imagePath(const char* name)
{
    return QStringLiteral("./skin/default/images/%1.png").arg(QLatin1String(name));
}

QPen squarePen(const QColor& colour, int width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

// Images load from a path relative to the working directory. A file that is missing leaves a null
// pixmap, which draws nothing.
ButtonStrip::ButtonStrip(QWidget* parent)
    : QWidget(parent)
    , playImage(imagePath("play"))
    , stopImage(imagePath("stop"))
    , forwardImage(imagePath("forward"))
    , backwardImage(imagePath("backward"))
    , sharpLeftImage(imagePath("weitiao01"))
    , sharpRightImage(imagePath("weitiao02"))
    , loopStartImage(imagePath("start"))
    , loopEndImage(imagePath("end"))
    , cancelLoopImage(imagePath("repeat"))
    , loopToEndImage(imagePath("xyd"))
    , loopFromBeginImage(imagePath("syd"))
    , volumeImage(imagePath("voice"))
    , editorImage(imagePath("editor"))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Tab reaches the strip, but a click does not take the keyboard from the player.
    setFocusPolicy(Qt::TabFocus);
    // controlDescription lays out its zones with this same height of 24.
    setFixedHeight(24);
}

void ButtonStrip::playIcon(bool nowPlaying)
{
    // The image reloads on every call, but the name change is announced only when the state really
    // changes, because PlayPause's name follows playing.
    playImage.load(imagePath(nowPlaying ? "pause" : "play"));
    update();
    if (playing != nowPlaying) {
        playing = nowPlaying;
        announce(Control::PlayPause, QAccessible::NameChanged);
    }
}

QString ButtonStrip::controlName(Control control) const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ButtonStrip", text); };
    switch (control) {
    case Control::PlayPause: return playing ? tr("Pause") : tr("Play");
    case Control::CloseRecording: return tr("Close the Recording");
    // jump is the number of seconds shown in the name; 1 takes the singular.
    case Control::Forward30: return jump == 1 ? tr("Forward 1 Second") : tr("Forward %1 Seconds").arg(jump);
    case Control::Back30: return jump == 1 ? tr("Back 1 Second") : tr("Back %1 Seconds").arg(jump);
    case Control::MarkInEarlier: return tr("Start a Little Earlier");
    case Control::MarkInHere: return tr("Start of the Loop Here");
    case Control::MarkInLater: return tr("Start a Little Later");
    case Control::MarkOutEarlier: return tr("End a Little Earlier");
    case Control::MarkOutHere: return tr("End of the Loop Here");
    case Control::MarkOutLater: return tr("End a Little Later");
    case Control::ClearMarks: return tr("Cancel the Loop");
    case Control::LoopToMarkIn: return tr("Loop from the Beginning to the Start");
    case Control::LoopFromMarkOut: return tr("Loop from the End to the End of the Recording");
    case Control::Mute: return tr("Silence");
    case Control::Volume: return tr("Volume");
    case Control::Editor: return tr("Editor");
    case Control::Speed: return tr("Speed");
    }
    return {};
}

QString ButtonStrip::controlDescription(Control control)
{
    // Static, so the zones of the narrowest layout are used only to find the control's tool tip. A
    // control without a zone gives an empty text.
    for (const controlzones::Zone& zone : controlzones::zones(controlzones::minimumWidth, 24)) {
        if (zone.control == control)
            return QCoreApplication::translate("ButtonStrip", zone.toolTip);
    }
    return {};
}

QString ButtonStrip::toolTipOf(const controlzones::Zone& zone) const
{
    // The tip names the key that does the same: the program's own in its
    // words, or the keys the learner chose instead (and the jump theirs).
    QString tip = QCoreApplication::translate("ButtonStrip", zone.toolTip);
    const std::optional<practice::Command> command = controlzones::commandOf(zone.control);
    if (!command)
        return tip;
    QStringList chosen;
    QStringList own;
    // Both lists are built scope by scope in the same order, so they compare as equal only when
    // the learner's keys are the program's own, in the same order.
    for (const keytable::Scope scope : {keytable::Scope::Player, keytable::Scope::PlayerAndEditor}) {
        for (const keytable::Binding& binding : keytable::bindings()) {
            if (binding.command == *command && binding.scope == scope)
                chosen << QKeySequence(binding.key).toString(QKeySequence::NativeText);
        }
        for (const keytable::Binding& binding : keytable::defaults()) {
            if (binding.command == *command && binding.scope == scope)
                own << QKeySequence(binding.key).toString(QKeySequence::NativeText);
        }
    }
    const bool jumpTip = zone.control == Control::Back30 || zone.control == Control::Forward30;
    // With unchanged keys and, for the jump controls, a 30-second jump, the translated tip stays
    // as written.
    if (chosen == own && (!jumpTip || jump == 30))
        return tip;
    // Matches a trailing key list in ASCII or full-width parentheses, which is cut so the
    // learner's keys can take its place. A jump control takes its name instead, which carries the
    // chosen number of seconds.
    static const QRegularExpression keys(QStringLiteral("\\s*[(\\x{FF08}][^()\\x{FF08}\\x{FF09}]*[)\\x{FF09}]$"));
    if (jumpTip)
        tip = controlName(zone.control);
    else
        tip.remove(keys);
    // With no key bound the tip names none. Keys A and B would add " (A, B)".
    return chosen.isEmpty() ? tip : tip + QStringLiteral(" (%1)").arg(chosen.join(QStringLiteral(", ")));
}

void ButtonStrip::pressControl(Control control)
{
    // Pressing the speed opens its menu just below the speed's zone, in screen coordinates.
    // Pressing the volume toggles the silence. Any other control acts as a click at its centre.
    if (control == Control::Speed)
        emit speedMenu(mapToGlobal(controlzones::speedRect(width(), height()).bottomLeft()));
    else if (control == Control::Volume)
        toggleMute();
    else
        trigger(control, controlzones::controlRect(control, width(), height()).center().x());
}

void ButtonStrip::announce(Control control, int change) const
{
    // Nothing is built while no assistive tool is listening.
    if (!QAccessible::isActive())
        return;
    // The control's place in Tab's order is the same child index that StripAccessible gives it.
    const int index = int(controlzones::tabOrder().indexOf(control));
    if (change == QAccessible::ValueChanged) {
        // The value is reported the same way the value interface reports it: the speed as a
        // factor, the volume in per cent, and 0 while muted.
        QAccessibleValueChangeEvent event(const_cast<ButtonStrip*>(this),
                                          control == Control::Speed ? speed : (muted ? 0.0 : volume()) * 100);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
        return;
    }
    if (change == QAccessible::StateChanged) { // the silence, on or off
        // Only the checked flag is marked as changed; a reader then asks the control for its
        // state.
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(const_cast<ButtonStrip*>(this), checked);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
        return;
    }
    // Any other change, such as a name change or focus, is sent as a plain event of that type.
    QAccessibleEvent event(const_cast<ButtonStrip*>(this), static_cast<QAccessible::Event>(change));
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

void ButtonStrip::paintEvent(QPaintEvent* event)
{
    // Laid out from the whole strip: a repaint of a part of it only clips.
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, QColor(8, 56, 81));
    gradient.setColorAt(1, QColor(17, 117, 169));
    painter.fillRect(rect(), gradient);

    const auto draw = [&](Control command, const QPixmap& image) {
        painter.drawPixmap(controlzones::imagePosition(command, w, h), image);
    };
    draw(Control::PlayPause, playImage);
    draw(Control::CloseRecording, stopImage);
    draw(Control::Forward30, forwardImage);
    draw(Control::Back30, backwardImage);
    draw(Control::MarkOutEarlier, sharpLeftImage);
    draw(Control::MarkOutHere, loopEndImage);
    draw(Control::MarkOutLater, sharpRightImage);
    draw(Control::MarkInEarlier, sharpLeftImage);
    draw(Control::MarkInHere, loopStartImage);
    draw(Control::MarkInLater, sharpRightImage);
    draw(Control::ClearMarks, cancelLoopImage);
    draw(Control::LoopFromMarkOut, loopToEndImage);
    draw(Control::LoopToMarkIn, loopFromBeginImage);
    draw(Control::Mute, volumeImage);

    // The volume bar starts at five sixths of the width (500 px on a 600-px strip) and runs
    // volumeBarLength to the right. setVolume counts from the same origin.
    const int c = 5 * w / 6;
    painter.setPen(squarePen(Qt::gray, 6));
    painter.drawLine(c, h / 2, c + static_cast<int>(controlzones::volumeBarLength), h / 2);
    painter.setPen(squarePen(Qt::yellow, 6));
    const int knob = static_cast<int>(volumePos);
    // A zero-length line with a 6-px square cap paints the knob as a small square at volumePos.
    painter.drawLine(knob, h / 2, knob, h / 2);

    draw(Control::Editor, editorImage);
    if (muted) { // the silence, struck through the loudspeaker
        painter.setPen(squarePen(QColor(255, 110, 90), 2));
        const QPoint at = controlzones::imagePosition(Control::Mute, w, h);
        // Strikes diagonally across the loudspeaker image, measured from its position.
        painter.drawLine(at + QPoint(4, 4), at + QPoint(20, 20));
    }
    if (const auto control = focusedControl(); control && hasFocus()) {
        // The control with the keyboard, framed in white: it reads on the
        // strip's dark blue at 9:1 and more.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(controlzones::controlRect(*control, w, h).adjusted(0, 0, -1, -1));
        painter.setRenderHint(QPainter::Antialiasing);
    }

    // The speed, as the learner reads it: "0.7×".
    QFont font = painter.font();
    // Any speed other than 1.0 is drawn bold and yellow so it stands out.
    font.setBold(speed != 1.0);
    painter.setFont(font);
    painter.setPen(speed != 1.0 ? QColor(255, 214, 90) : QColor(220, 220, 220));
    // One decimal when the speed is a whole number of tenths (0.7 gives "0.7×"), two otherwise
    // (0.75 gives "0.75×").
    painter.drawText(controlzones::speedRect(w, h), Qt::AlignCenter,
                     QLocale().toString(speed, 'f', speed * 10 == std::floor(speed * 10) ? 1 : 2) + QChar(0x00d7));
}

void ButtonStrip::showSpeed(double shown)
{
    // Only shows and announces the speed; nothing is emitted.
    speed = shown;
    update();
    announce(Control::Speed, QAccessible::ValueChanged);
}

double ButtonStrip::volume() const
{
    // The volume is not stored: it is read from the knob's position against the width.
    return controlzones::volumeAt(volumePos, width());
}

std::optional<Control> ButtonStrip::focusedControl() const
{
    const QVector<Control> order = controlzones::tabOrder();
    // focused is -1 when no control has the keyboard, which gives no control.
    if (focused < 0 || focused >= order.size())
        return std::nullopt;
    return order[focused];
}

void ButtonStrip::stepVolume(int steps)
{
    // Steps snap to tenths: 0.73 up one gives round(8.3)/10 = 0.8, and down one gives
    // round(6.3)/10 = 0.6. setVolume clamps anything past the ends.
    setVolume(std::round(volume() * 10 + steps) / 10);
}

void ButtonStrip::setVolume(double v)
{
    // Before its first layout the knob counts from a width of 0, as the
    // first resize takes it (its old width is -1 then).
    const int counted = laidOut ? width() : 0;
    // NaN and infinities become 0, and every other value is held to 0..1.
    const double volume = std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
    // The exact volume is passed along, so the emitted value is not worked out again from the
    // knob's integer origin 5 * counted / 6.
    setVolumeAt(5 * counted / 6 + volume * controlzones::volumeBarLength, volume);
}

void ButtonStrip::toggleMute()
{
    muted = !muted;
    update();
    announce(Control::Mute, QAccessible::StateChanged);
    announce(Control::Volume, QAccessible::ValueChanged);
    // The knob stays where it is: muting sends 0, and unmuting sends the knob's volume again. Both
    // arguments of volumeChanged carry the same value.
    const double v = muted ? 0.0 : volume();
    emit volumeChanged(v, v);
}

void ButtonStrip::focusInEvent(QFocusEvent* event)
{
    // Reached by Tab: its first control, by Shift+Tab its last. Given the
    // keyboard otherwise (a control before it was hidden), it waits for
    // Tab, so that Space stays the player's.
    const int count = int(controlzones::tabOrder().size());
    // Coming back from another window or a popup menu leaves focused as it was, so the same
    // control has the keyboard again.
    if (event->reason() == Qt::TabFocusReason)
        focused = 0;
    else if (event->reason() == Qt::BacktabFocusReason)
        focused = count - 1;
    else if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        focused = -1;
    update();
    if (const auto control = focusedControl())
        announce(*control, QAccessible::Focus);
    QWidget::focusInEvent(event);
}

void ButtonStrip::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool ButtonStrip::focusNextPrevChild(bool next)
{
    const int count = int(controlzones::tabOrder().size());
    // From no control, Tab goes to the first control and Shift+Tab leaves the strip. Past either
    // end, or without focus, QWidget's own handling moves on to the next widget.
    const int to = focused < 0 ? (next ? 0 : -1) : focused + (next ? 1 : -1);
    if (!hasFocus() || to < 0 || to >= count)
        return QWidget::focusNextPrevChild(next);
    focused = to;
    update();
    announce(*focusedControl(), QAccessible::Focus);
    return true;
}

void ButtonStrip::keyPressEvent(QKeyEvent* event)
{
    const auto control = focusedControl();
    // Any modifier other than the keypad's means a shortcut, so the event is ignored and passes on
    // to the player.
    if (!control || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        event->ignore(); // the player's key
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressControl(*control);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Left: {
        // Up and Right increase, Down and Left decrease. On other controls the arrows are ignored
        // and go to the player.
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_Right;
        if (*control == Control::Volume)
            stepVolume(up ? 1 : -1);
        else if (*control == Control::Speed)
            emit speedStep(up ? 1 : -1);
        else
            event->ignore();
        return;
    }
    default:
        event->ignore();
    }
}

void ButtonStrip::wheelEvent(QWheelEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Only a vertical turn over the speed's zone counts, and each event is one step whatever the
    // size of its delta.
    if (!controlzones::speedRect(width(), height()).contains(at) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    event->accept();
    emit speedStep(event->angleDelta().y() > 0 ? 1 : -1);
}

void ButtonStrip::resizeEvent(QResizeEvent* event)
{
    // The knob moves to suit the new width before laidOut turns true; setVolume waits for laidOut
    // before it counts from the real width.
    volumePos = controlzones::volumeKnobAfterResize(volumePos, event->oldSize().width(), event->size().width());
    laidOut = true;
    update();
}

void ButtonStrip::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // never reaches the window behind (no window move)
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    // More than one control can be under a point; each of them acts, and the speed acts by opening
    // its menu.
    for (Control control : controlzones::pressedAt(point, width(), height())) {
        if (control == Control::Speed)
            emit speedMenu(mapToGlobal(controlzones::speedRect(width(), height()).bottomLeft()));
        else
            trigger(control, point.x());
    }
}

void ButtonStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    for (const controlzones::Zone& zone : controlzones::zones(width(), height())) {
        // Mouse tracking sends moves without a button pressed, so the tool tip follows the hovered
        // zone.
        if (zone.hoverX.contains(point.x()) && zone.hoverY.contains(point.y())) {
            setToolTip(toolTipOf(zone));
            update();
        }
    }
    // Dragging with only the left button held over the volume's zone moves the knob with the
    // mouse.
    if (event->buttons() == Qt::LeftButton) {
        const QVector<Control> pressed = controlzones::pressedAt(point, width(), height());
        if (pressed.contains(Control::Volume))
            setVolumeAt(point.x());
    }
}

void ButtonStrip::setVolumeAt(double x, std::optional<double> volume)
{
    volumePos = x;
    // Moving the volume ends a silence, and that change is announced before the new value.
    if (muted) {
        muted = false;
        announce(Control::Mute, QAccessible::StateChanged);
    }
    update();
    announce(Control::Volume, QAccessible::ValueChanged);
    // Without a given volume the value is read from x; with one, that exact value is emitted.
    const double v = volume ? *volume : controlzones::volumeAt(x, width());
    emit volumeChanged(v, v);
}

void ButtonStrip::trigger(Control control, double x)
{
    // A click on the volume puts the knob at the clicked x. Other controls emit their command when
    // controlzones gives them one, and repaint either way.
    if (control == Control::Volume) {
        setVolumeAt(x);
        return;
    }
    update();
    if (const auto command = controlzones::commandOf(control))
        emit commanded(*command);
}
