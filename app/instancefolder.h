#ifndef INSTANCEFOLDER_H
#define INSTANCEFOLDER_H

// Where this user's running instance is marked (a lock file) and listens
// (a local socket), and what the program trusts there. Only a folder that
// is the user's own is used: another user must never be able to put a lock
// or a listener where the program looks, nor receive the files a second
// start hands over.

#include <QString>
#include <QtGlobal>

namespace instancefolder {

// The user's runtime folder (XDG_RUNTIME_DIR) when it is theirs: a folder,
// not a link, owned by the user and closed to everyone else (0700), with
// room in its path for a socket's name. Else "lenmoss-instance" in the
// user's cache folder, made 0700 and checked the same way. Never the
// shared temporary folder. Empty (and `why` says so) when neither will do:
// the program then runs without a single instance.
QString path(QString* why = nullptr);

// The lock (".lock") or the socket (".socket") in that folder, one per
// home folder there; empty when there is no folder.
QString entry(const QString& suffix);

// Checks what stands at `path` in the instance folder: nothing, or what
// the user owns that is no link, is left as it is; another user's file or
// socket, or a link, is said and removed. False when something foreign is
// still there.
bool clearForeign(const QString& path);

// Whether the process at the other end of a connected local socket (its
// descriptor) runs as this user. Where the platform cannot tell, the
// socket's own access rights stand for it (Windows: a pipe only the user
// may open).
bool peerIsThisUser(qintptr descriptor);

} // namespace instancefolder

#endif // INSTANCEFOLDER_H
