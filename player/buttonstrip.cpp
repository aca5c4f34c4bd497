#include "buttonstrip.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using controlzones::Command;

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
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(24);
}

void ButtonStrip::playIcon(bool nowPlaying)
{
    playImage.load(imagePath(nowPlaying ? "pause" : "play"));
    update();
    if (playing != nowPlaying) {
        playing = nowPlaying;
        announce(Command::PlayPause, QAccessible::NameChanged);
    }
}

QString ButtonStrip::controlName(Command control) const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ButtonStrip", text); };
    switch (control) {
    case Command::PlayPause: return playing ? tr("Stop") : tr("Play");
    case Command::Stop: return tr("Stop and Close the File");
    case Command::Forward: return tr("Forward 30 Seconds");
    case Command::Backward: return tr("Back 30 Seconds");
    case Command::StartSharpL: return tr("Start a Little Earlier");
    case Command::MarkIn: return tr("Start of the Loop Here");
    case Command::StartSharpR: return tr("Start a Little Later");
    case Command::EndSharpL: return tr("End a Little Earlier");
    case Command::MarkOut: return tr("End of the Loop Here");
    case Command::EndSharpR: return tr("End a Little Later");
    case Command::ResetMark: return tr("Cancel the Loop");
    case Command::ResetMarkIn: return tr("Loop from the Beginning to the Start");
    case Command::ResetMarkOut: return tr("Loop from the End to the End of the Recording");
    case Command::Mute: return tr("Silence");
    case Command::Volume: return tr("Volume");
    case Command::Editor: return tr("Editor");
    case Command::Speed: return tr("Speed");
    }
    return {};
}

QString ButtonStrip::controlDescription(Command control)
{
    for (const controlzones::Zone& zone : controlzones::zones(controlzones::minimumWidth, 24)) {
        if (zone.command == control)
            return QCoreApplication::translate("ButtonStrip", zone.toolTip);
    }
    return {};
}

void ButtonStrip::pressControl(Command control)
{
    if (control == Command::Speed)
        emit speedMenu(mapToGlobal(controlzones::speedRect(width(), height()).bottomLeft()));
    else if (control == Command::Volume)
        toggleMute();
    else
        trigger(control, controlzones::controlRect(control, width(), height()).center().x());
}

void ButtonStrip::announce(Command control, int change) const
{
    if (!QAccessible::isActive())
        return;
    const int index = int(controlzones::tabOrder().indexOf(control));
    if (change == QAccessible::ValueChanged) {
        QAccessibleValueChangeEvent event(const_cast<ButtonStrip*>(this),
                                          control == Command::Speed ? speed : (muted ? 0.0 : volume()) * 100);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
        return;
    }
    if (change == QAccessible::StateChanged) { // the silence, on or off
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(const_cast<ButtonStrip*>(this), checked);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
        return;
    }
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

    const auto draw = [&](Command command, const QPixmap& image) {
        painter.drawPixmap(controlzones::imagePosition(command, w, h), image);
    };
    draw(Command::PlayPause, playImage);
    draw(Command::Stop, stopImage);
    draw(Command::Forward, forwardImage);
    draw(Command::Backward, backwardImage);
    draw(Command::EndSharpL, sharpLeftImage);
    draw(Command::MarkOut, loopEndImage);
    draw(Command::EndSharpR, sharpRightImage);
    draw(Command::StartSharpL, sharpLeftImage);
    draw(Command::MarkIn, loopStartImage);
    draw(Command::StartSharpR, sharpRightImage);
    draw(Command::ResetMark, cancelLoopImage);
    draw(Command::ResetMarkOut, loopToEndImage);
    draw(Command::ResetMarkIn, loopFromBeginImage);
    draw(Command::Mute, volumeImage);

    const int c = 5 * w / 6;
    painter.setPen(squarePen(Qt::gray, 6));
    painter.drawLine(c, h / 2, c + static_cast<int>(controlzones::volumeBarLength), h / 2);
    painter.setPen(squarePen(Qt::yellow, 6));
    const int knob = static_cast<int>(volumePos);
    painter.drawLine(knob, h / 2, knob, h / 2);

    draw(Command::Editor, editorImage);
    if (muted) { // the silence, struck through the loudspeaker
        painter.setPen(squarePen(QColor(255, 110, 90), 2));
        const QPoint at = controlzones::imagePosition(Command::Mute, w, h);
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
    font.setBold(speed != 1.0);
    painter.setFont(font);
    painter.setPen(speed != 1.0 ? QColor(255, 214, 90) : QColor(220, 220, 220));
    painter.drawText(controlzones::speedRect(w, h), Qt::AlignCenter,
                     QLocale().toString(speed, 'f', speed * 10 == std::floor(speed * 10) ? 1 : 2) + QChar(0x00d7));
}

void ButtonStrip::showSpeed(double shown)
{
    speed = shown;
    update();
    announce(Command::Speed, QAccessible::ValueChanged);
}

double ButtonStrip::volume() const
{
    return controlzones::volumeAt(volumePos, width());
}

std::optional<Command> ButtonStrip::focusedControl() const
{
    const QVector<Command> order = controlzones::tabOrder();
    if (focused < 0 || focused >= order.size())
        return std::nullopt;
    return order[focused];
}

void ButtonStrip::stepVolume(int steps)
{
    setVolume(std::round(volume() * 10 + steps) / 10);
}

void ButtonStrip::setVolume(double v)
{
    setVolumeAt(5 * width() / 6 + std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * controlzones::volumeBarLength);
}

void ButtonStrip::toggleMute()
{
    muted = !muted;
    update();
    announce(Command::Mute, QAccessible::StateChanged);
    announce(Command::Volume, QAccessible::ValueChanged);
    const double v = muted ? 0.0 : volume();
    emit volumeChanged(v, v);
}

void ButtonStrip::focusInEvent(QFocusEvent* event)
{
    // Reached by Tab: its first control, by Shift+Tab its last. Given the
    // keyboard otherwise (a control before it was hidden), it waits for
    // Tab, so that Space stays the player's.
    const int count = int(controlzones::tabOrder().size());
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
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_Right;
        if (*control == Command::Volume)
            stepVolume(up ? 1 : -1);
        else if (*control == Command::Speed)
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
    if (!controlzones::speedRect(width(), height()).contains(at) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    event->accept();
    emit speedStep(event->angleDelta().y() > 0 ? 1 : -1);
}

void ButtonStrip::resizeEvent(QResizeEvent* event)
{
    volumePos = controlzones::volumeKnobAfterResize(volumePos, event->oldSize().width(), event->size().width());
    update();
}

void ButtonStrip::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // never reaches the window behind (no window move)
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    for (Command command : controlzones::pressedAt(point, width(), height())) {
        if (command == Command::Speed)
            emit speedMenu(mapToGlobal(controlzones::speedRect(width(), height()).bottomLeft()));
        else
            trigger(command, point.x());
    }
}

void ButtonStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (const char* tip = controlzones::toolTipAt(point, width(), height())) {
        setToolTip(QCoreApplication::translate("ButtonStrip", tip));
        update();
    }
    if (event->buttons() == Qt::LeftButton) {
        const QVector<Command> pressed = controlzones::pressedAt(point, width(), height());
        if (pressed.contains(Command::Volume))
            setVolumeAt(point.x());
    }
}

void ButtonStrip::setVolumeAt(double x)
{
    volumePos = x;
    if (muted) {
        muted = false;
        announce(Command::Mute, QAccessible::StateChanged);
    }
    update();
    announce(Command::Volume, QAccessible::ValueChanged);
    const double v = controlzones::volumeAt(x, width());
    emit volumeChanged(v, v);
}

void ButtonStrip::trigger(Command command, double x)
{
    if (command == Command::Volume) {
        setVolumeAt(x);
        return;
    }
    update();
    switch (command) {
    case Command::PlayPause: emit playPause(); break;
    case Command::Stop: emit stop(); break;
    case Command::Forward: emit forward(); break;
    case Command::Backward: emit backward(); break;
    case Command::StartSharpL: emit startSharpL(); break;
    case Command::MarkIn: emit setMarkInSignal(); break;
    case Command::StartSharpR: emit startSharpR(); break;
    case Command::EndSharpL: emit endSharpL(); break;
    case Command::MarkOut: emit setMarkOut(); break;
    case Command::EndSharpR: emit endSharpR(); break;
    case Command::ResetMark: emit resetMark(); break;
    case Command::ResetMarkIn: emit resetMarkIn(); break;
    case Command::ResetMarkOut: emit resetMarkOut(); break;
    case Command::Mute: toggleMute(); break;
    case Command::Editor: emit controlEditor(); break;
    case Command::Volume: // handled above
    case Command::Speed: break;
    }
}
