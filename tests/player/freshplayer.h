#ifndef FRESHPLAYER_H
#define FRESHPLAYER_H

#include "lessonstore.h"
#include "playerwindow.h"

#include <QFile>
#include <QSettings>

#include <memory>

// A player as on a first start, for each test: no settings, no lesson kept,
// the editor shown only where the test shows it.
inline std::unique_ptr<PlayerWindow> freshPlayer()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("editor/shown"), false);
    for (const char* part : {"", "-wal", "-shm"})
        QFile::remove(LessonStore::defaultPath() + QLatin1String(part));
    auto window = std::make_unique<PlayerWindow>();
    window->show();
    return window;
}

#endif // FRESHPLAYER_H
