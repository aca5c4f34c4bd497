#include "vk.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

Vk::Vk(QWidget* parent)
    : QMainWindow(parent)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QColor(0, 0, 0));
    pal.setBrush(QPalette::All, QPalette::WindowText, QColor(255, 255, 255));
    setPalette(pal);

    resize(640, 480);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.x() + desktop.width() / 2 - width() / 2,
             desktop.y() + desktop.height() / 2 - height() / 2);
    }

    setWindowTitle(tr("Lenmoss复读机软件"));
}

void Vk::closeEvent(QCloseEvent* event)
{
    // Until the window can live in the tray, closing it ends the program.
    event->accept();
    QCoreApplication::quit();
}
