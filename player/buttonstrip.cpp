#include "buttonstrip.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QWheelEvent>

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
    setFixedHeight(24);
}

void ButtonStrip::playIcon(bool playing)
{
    playImage.load(imagePath(playing ? "pause" : "play"));
    update();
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
    update();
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
    case Command::Mute: emit volumeChanged(0.0, 0.0); break;
    case Command::Editor: emit controlEditor(); break;
    case Command::Volume: // handled above
    case Command::Speed: break;
    }
}
