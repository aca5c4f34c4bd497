// What the skinned frame costs a window's paint: a 640 x 480 window with the
// shipped template painted whole (into an image, so that the X server's
// part is left out), (a) as the frame is normally kept from
// one paint to the next, (b) with the frame drawn again from the template
// for every paint (the window's size changed by a pixel in between), beside
// (c) the same window without a skin; and (d) one title-bar button
// painted alone, as the pointer moving over it has it.
//
// usage: bench_skin   (inside tools/headless.sh: it needs an X server)

#include "skinframe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

double medianMs(int rounds, const std::function<void()>& before, const std::function<void()>& timed)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        before();
        QElapsedTimer timer;
        timer.start();
        timed();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Window : QMainWindow
{

    Window()
    {
        auto* central = new QWidget(this);
        central->setAutoFillBackground(true);
        QPalette pal = central->palette();
        pal.setColor(QPalette::Window, Qt::black);
        central->setPalette(pal);
        setCentralWidget(central);
        setWindowTitle(QStringLiteral("Lenmoss"));
        resize(640, 480);
        move(100, 100);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The skin reads skin/ beside the executable: give it the shipped one.
    const QString skinDir = QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
    QDir().mkpath(skinDir);
    for (const char* name : {"skin.dat", "template.svg"}) {
        const QString file = QString::fromLatin1(name);
        QFile::remove(skinDir + QLatin1Char('/') + file);
        QFile::copy(QStringLiteral(LENMOSS_PROGRAM_DIR "/skin/") + file, skinDir + QLatin1Char('/') + file);
    }
    QDir::setCurrent(QStringLiteral(LENMOSS_PROGRAM_DIR)); // the title-bar icon

    const int rounds = 300;
    auto nothing = [] {};
    Window plain;
    plain.show();
    if (!QTest::qWaitForWindowExposed(&plain))
        return 1;
    const double unskinned = medianMs(rounds, nothing, [&] { (void)plain.grab(); });
    plain.hide();

    Window skinned;
    SkinFrame skin(&skinned);
    skin.startSkinning();
    if (!QTest::qWaitForWindowExposed(&skinned))
        return 1;
    const double kept = medianMs(rounds, nothing, [&] { (void)skinned.grab(); });
    int width = 640;
    const double redrawn = medianMs(
        rounds,
        [&] {
            width = width == 640 ? 641 : 640;
            skinned.resize(width, 480);
            QCoreApplication::processEvents();
        },
        [&] { (void)skinned.grab(); });
    skinned.resize(640, 480);
    QCoreApplication::processEvents();
    const QRect close(640 - 10 - 22, 5, 22, 22);
    const double button = medianMs(rounds, nothing, [&] { (void)skinned.grab(close); });

    QTextStream out(stdout);
    out << "bench_skin: 640 x 480 window, whole repaint, median of " << rounds << "\n"
        << "  skinned, frame kept:        " << kept << " ms\n"
        << "  skinned, frame redrawn:     " << redrawn << " ms\n"
        << "  without skin (peer):        " << unskinned << " ms\n"
        << "  ratios to the peer: kept " << kept / unskinned << ", redrawn " << redrawn / unskinned << "\n"
        << "  one title-bar button:       " << button << " ms\n"
        << "reproduce: bash tools/headless.sh ./build/bench/bench_skin\n";
    QDir(skinDir).removeRecursively();
    return 0;
}
