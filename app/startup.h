#ifndef STARTUP_H
#define STARTUP_H

// The steps of start-up that main() runs before the main window exists.

#include <QString>
#include <QStringList>

class QSharedMemory;
class QTranslator;

namespace startup {

// The key of the shared-memory segment that marks a running instance: one
// per home folder, as the socket a second start talks to, so that the
// program of another home (another user, a test's own) is not taken for
// this one's.
QString instanceKey();

// True when dir holds the folders the program opens by relative path.
bool isProgramFolder(const QString& dir);
// Makes the program's own folder the working directory when the current
// one does not hold its data (the player was started from elsewhere).
void enterProgramFolder();

bool needsApplicationFont(const QStringList& families);
void installApplicationFont();

// Loads "./translations/app_<localeName>" (or its shorter fall-backs).
bool loadTranslation(QTranslator& translator, const QString& localeName);
// Qt's own texts (the buttons of message boxes and file dialogs) in that
// language, from Qt's translations (Debian: qt6-translations-l10n).
bool loadQtTranslation(QTranslator& translator, const QString& localeName);

bool openGLAvailable();
void showOpenGLMissing();

// Takes the single-instance lock; false when another instance holds it.
bool acquireInstanceLock(QSharedMemory& lock);

} // namespace startup

#endif // STARTUP_H
