// Opening a file in the player window until its first picture is on the
// screen, beside `ffmpeg -i clip -frames:v 1 -f null -` (open and decode the
// first picture, no window); and a key press (F2, sharp tune) until the
// slider shows the moved mark, beside a bare widget repainting on a key.
//
// usage: bench_open   (inside tools/headless.sh: it needs X and OpenGL)

#include "benchclip.h"
#include "glrenderwidget.h"
#include "segmentslider.h"
#include "playerwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from a key press sent to `target` until `painted` paints.
double keyToPaint(QWidget* target, QWidget* painted, Qt::Key key)
{
    struct Watcher : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } watcher;
    painted->installEventFilter(&watcher);
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    while (!watcher.seen && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    painted->removeEventFilter(&watcher);
    return ms;
}

// The peer of a key press: a bare window whose key handler repaints a child.
class BareWindow : public QWidget
{
public:
    BareWindow()
        : child(this)
    {
        child.setGeometry(0, 0, 200, 8);
        resize(640, 480);
    }
    QWidget child;

protected:
    void keyPressEvent(QKeyEvent*) override { child.update(); }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TestMedia media;
    const QString clip = makeClip(media, 1280, 720, 10, true);
    if (clip.isEmpty())
        return 1;

    // Open to the first picture shown, five times (each open replaces the last).
    PlayerWindow window;
    window.show();
    auto* picture = window.findChild<GLRenderWidget*>();
    std::vector<double> opens;
    for (int i = 0; i < 5; ++i) {
        QEventLoop loop;
        const auto shown = QObject::connect(picture, &QOpenGLWidget::frameSwapped, &loop, [&] {
            if (picture->hasPicture())
                loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        window.openFile(clip);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        opens.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(shown);
    }
    std::vector<double> peers;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip,
                                                QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                                QStringLiteral("null"), QStringLiteral("-")});
        ffmpeg.waitForFinished(-1);
        peers.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    // Key to mark: F2 moves the mark in by 100 units and repaints the slider.
    auto* slider = window.findChild<SegmentSlider*>();
    std::vector<double> keys;
    for (int i = 0; i < 50; ++i)
        keys.push_back(keyToPaint(&window, slider, Qt::Key_F2));
    BareWindow bare;
    bare.show();
    QCoreApplication::processEvents();
    std::vector<double> bareKeys;
    for (int i = 0; i < 50; ++i)
        bareKeys.push_back(keyToPaint(&bare, &bare.child, Qt::Key_F2));

    out << "clip: 10 s of 1280x720 H.264 with AAC sound\n"
        << "open to first picture on screen: median " << median(opens) << " ms of 5"
        << "   (ffmpeg -frames:v 1 -f null: " << median(peers) << " ms, ratio " << median(opens) / median(peers) << ")\n"
        << "F2 to the moved mark painted:    median " << median(keys) << " ms of 50"
        << "   (bare widget repainting on a key: " << median(bareKeys) << " ms)\n"
        << "reproduce: bash tools/headless.sh ./build/bench/bench_open\n";
    return 0;
}
