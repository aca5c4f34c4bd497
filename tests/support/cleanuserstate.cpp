/*
 * Makes a folder from a template in the system's temporary folder and points HOME and the XDG
 * settings, data, cache and state variables at folders made inside it; on Windows the profile and
 * application data variables are pointed there too.
 */
#include "cleanuserstate.h"

#include <QDir>

#include <cstdio>

CleanUserState::CleanUserState()
    : home(QDir::temp().filePath(QStringLiteral("lenmoss-test-home-XXXXXX")))
{
    // On failure the environment is left as it was and isValid() returns false.
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a home folder for the test in %s\n", qPrintable(QDir::tempPath()));
        return;
    }
    const QDir dir(home.path());
    const auto point = [&dir](const char* variable, const QString& folder) {
        dir.mkpath(folder);
        qputenv(variable, QDir::toNativeSeparators(dir.filePath(folder)).toLocal8Bit());
    };
    point("HOME", QStringLiteral("."));
    point("XDG_CONFIG_HOME", QStringLiteral(".config"));
    point("XDG_DATA_HOME", QStringLiteral(".local/share"));
    point("XDG_CACHE_HOME", QStringLiteral(".cache"));
    point("XDG_STATE_HOME", QStringLiteral(".local/state"));
#ifdef Q_OS_WIN
    point("USERPROFILE", QStringLiteral("."));
    point("APPDATA", QStringLiteral("AppData/Roaming"));
    point("LOCALAPPDATA", QStringLiteral("AppData/Local"));
#endif
}
