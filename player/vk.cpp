#include "vk.h"

#include "controlbutton.h"
#include "controlwidget.h"
#include "glrenderwidget.h"
#include "qscreenwidget.h"
#include "qseekslider.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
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

    buildLayout();
    setWindowTitle(tr("Lenmoss复读机软件"));
}

void Vk::buildLayout()
{
    // The picture cell holds the video and the idle screen, one of them
    // seen at a time; the control bar lies below it.
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    glWidget = new GLRenderWidget(central);
    glWidget->hide();
    screenWidget = new QScreenWidget(central);
    controlWidget = new ControlWidget(central);
    grid->addWidget(glWidget, 0, 0, 1, 1);
    grid->addWidget(screenWidget, 0, 0, 1, 1);
    grid->addWidget(controlWidget, 1, 0, 1, -1);

    // One line with the elapsed time, the slider and the duration, and
    // the button strip across the whole width below it.
    auto* bar = new QGridLayout(controlWidget);
    bar->setContentsMargins(5, 8, 5, 5);
    elapsedLabel = new QLabel(controlWidget);
    seekSlider = new QSeekSlider(controlWidget);
    seekSlider->setEnabled(false);
    durationLabel = new QLabel(controlWidget);
    controlButton = new ControlButton(controlWidget);
    bar->addWidget(elapsedLabel, 0, 0, -1, 1, Qt::AlignLeft | Qt::AlignTop);
    bar->addWidget(seekSlider, 0, 1, -1, 20, Qt::AlignTop);
    bar->addWidget(durationLabel, 0, 21, -1, 1, Qt::AlignRight | Qt::AlignTop);
    bar->addWidget(controlButton, 1, 0, 1, -1, Qt::AlignTop);
    setCentralWidget(central);
}

void Vk::closeEvent(QCloseEvent* event)
{
    // Until the window can live in the tray, closing it ends the program.
    event->accept();
    QCoreApplication::quit();
}
