#ifndef CLEANUSERSTATE_H
#define CLEANUSERSTATE_H

#include <QTemporaryDir>

// A home of the test's own for the whole run: HOME and the XDG folders
// for settings, data, cache and state point into an empty temporary folder,
// so nothing another test or an earlier run left behind is ever read, and
// nothing this run writes outlives it. The programs a test starts inherit
// it. Made before the application object, gone after it.
class CleanUserState
{
public:
    CleanUserState();
    CleanUserState(const CleanUserState&) = delete;
    CleanUserState& operator=(const CleanUserState&) = delete;

    bool isValid() const { return home.isValid(); }
    QString path() const { return home.path(); }

private:
    QTemporaryDir home;
};

#endif // CLEANUSERSTATE_H
