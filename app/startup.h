#ifndef STARTUP_H
#define STARTUP_H

// The steps of start-up that main() runs before the main window exists.

#include <QString>
#include <QStringList>

class QLockFile;
class QTranslator;

namespace startup {

// Where this user's running instance is marked and listens: in a folder
// of the user's own (instancefolder), one per home folder there, so that
// the program of another user or another home (a test's own) is never
// taken for this one's. `suffix`: ".lock", ".socket". Empty when the user
// has no such folder.
QString instancePath(const QString& suffix);

// True when dir holds the folders the program opens by relative path.
bool isProgramFolder(const QString& dir);
// The program's name and icon for the sound server's clients (what the
// sound mixer shows beside its volume, instead of "QtPulseAudio:<pid>"):
// PulseAudio's client library reads them from the environment as a client
// connects, so this comes before anything plays. What the learner set
// there (PULSE_PROP, PULSE_PROP_OVERRIDE) stays theirs.
void nameSoundClient();
// Makes the program's own folder (beside the executable, or share/lenmoss)
// the working directory, whatever the folder it was started from holds;
// says where the data was looked for when neither place has it.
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

enum class Instance {
    First,   // this start holds the lock
    Running, // another start of this user's holds it
    Unknown, // the lock cannot be taken at all: the program starts anyway
};
// Takes the single-instance lock. A lock left by an instance that died
// (killed, crashed) is taken over; a lock that is not the user's own is
// said and removed.
Instance acquireInstanceLock(QLockFile& lock);

} // namespace startup

#endif // STARTUP_H
