// Files reaching the player other than through the Open dialog: named on
// the command line or by a second start, dropped on the window; and the
// recordings opened last.

#include "namedfile.h"
#include "playerwindow.h"

#include "recentlyused.h"
#include "textedit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QMimeData>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QUrl>

#include <algorithm>

namespace {

const QString recentKey = QStringLiteral("player/recent");
constexpr int recentCount = 10;

// A name as a message shows it: a name longer than a line (junk handed
// over, a hostile URI) is cut in its middle, never laid out whole.
QString shownName(const QString& path)
{
    constexpr qsizetype longest = 160;
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() <= longest)
        return native;
    return native.left(longest / 2) + QChar(0x2026) + native.right(longest / 2);
}

} // namespace

QStringList PlayerWindow::mediaSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral("mov"), QStringLiteral("avi"),  QStringLiteral("wmv"),  QStringLiteral("mpeg"),
        QStringLiteral("mp4"), QStringLiteral("m4v"),  QStringLiteral("m4a"),  QStringLiteral("mpg"),
        QStringLiteral("vob"), QStringLiteral("ts"),   QStringLiteral("swf"),  QStringLiteral("flv"),
        QStringLiteral("webm"), QStringLiteral("rmvb"), QStringLiteral("rm"),  QStringLiteral("mp3"),
        QStringLiteral("mkv"), QStringLiteral("mka"),  QStringLiteral("wma"),  QStringLiteral("wav"),
        QStringLiteral("ogg"), QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("flac"),
        QStringLiteral("aac"), QStringLiteral("ac3"),
    };
    return suffixes;
}

QStringList PlayerWindow::recentFiles()
{
    QStringList files = QSettings().value(recentKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, recentCount);
}

void PlayerWindow::rememberRecent(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    files.prepend(path);
    QSettings().setValue(recentKey, files.mid(0, recentCount));
    // And in the desktop's own list, for its file managers and search. A
    // list that cannot be written changes nothing here.
    desktop::recentlyused::add(path, QMimeDatabase().mimeTypeForFile(path).name());
}

void PlayerWindow::addRecentMenu(QMenu& menu)
{
    QMenu* recent = menu.addMenu(tr("Open Recent"));
    recent->setObjectName(QStringLiteral("recentMenu"));
    const QStringList files = recentFiles();
    recent->setEnabled(!files.isEmpty());
    for (const QString& file : files) {
        // A recording moved or deleted since stays in the list, greyed:
        // its drive may only be away.
        QAction* action = recent->addAction(QFileInfo(file).fileName(), this, [this, file] { openPaths({file}); });
        action->setToolTip(QDir::toNativeSeparators(file));
        action->setStatusTip(QDir::toNativeSeparators(file));
        action->setEnabled(QFileInfo(file).isFile());
    }
    recent->setToolTipsVisible(true);
    recent->addSeparator();
    recent->addAction(tr("Clear the List"), this, [] { QSettings().remove(recentKey); });
}

void PlayerWindow::showTitleFor(const QString& path)
{
    const QString program = tr("Lenmoss Dictation Player");
    setWindowTitle(path.isEmpty() ? program : QStringLiteral("%1 — %2").arg(program, QFileInfo(path).fileName()));
    if (trayIcon)
        trayIcon->setToolTip(windowTitle());
}

void PlayerWindow::bringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void PlayerWindow::openPaths(const QStringList& paths)
{
    // However many names come (a thousand on a command line, junk on the
    // socket), each is looked at once: the last recording plays, the last
    // document opens, as if they were opened in turn, and what cannot be
    // opened is said in one message.
    QStringList recordings;
    QString document;
    bool documentLast = false; // named after the recording
    QStringList problems;
    int unsaid = 0;
    const auto problem = [&](const QString& sentence) {
        if (problems.size() < 3)
            problems << sentence;
        else
            ++unsaid;
    };
    for (const QString& named : paths) {
        const QString path = namedfile::toPath(named, QDir::current());
        const QFileInfo info(path);
        const QString shown = shownName(path);
        if (namedfile::isNetworkAddress(path)) {
            problem(tr("\u201c%1\u201d is an address on the network: Lenmoss plays files on this computer. Save the "
                       "recording first, then open the file.")
                        .arg(shown));
        } else if (!info.exists() && path.contains(QChar::ReplacementCharacter)) {
            problem(tr("The name \u201c%1\u201d is not valid text (UTF-8): rename the file to open it.").arg(shown));
        } else if (!info.exists()) {
            problem(tr("\u201c%1\u201d does not exist.").arg(shown));
        } else if (info.isDir()) {
            problem(tr("\u201c%1\u201d is a folder. Open a recording or a document.").arg(shown));
        } else if (!info.isFile()) {
            problem(tr("\u201c%1\u201d is not a file but a device or a pipe. Open a recording or a document.")
                        .arg(shown));
        } else if (!mediaSuffixes().contains(info.suffix().toLower()) && TextEdit::isTextDocument(path)) {
            // A recording by its name plays (or says why not) even when its
            // bytes look like text; anything else that is text is a document.
            document = info.absoluteFilePath();
            documentLast = true;
        } else {
            recordings << info.absoluteFilePath();
            documentLast = false;
        }
    }
    // The recordings before the last were opened in turn and left: they
    // are among the recent ones (as many as that list keeps), and only the
    // last is opened.
    const QString recording = recordings.isEmpty() ? QString() : recordings.takeLast();
    for (const QString& passed : recordings.mid(std::max<qsizetype>(0, recordings.size() - (recentCount - 1))))
        rememberRecent(passed);
    // In the order named: a recording opens its transcript in the editor,
    // a document named after it takes the editor.
    if (!recording.isEmpty() && documentLast)
        openFile(recording); // an unplayable file is said by the engine
    if (!document.isEmpty() && editor) {
        if (editor->isHidden())
            toggleEditor();
        editor->raise();
        editor->openDroppedFile(document);
    }
    if (!recording.isEmpty() && !documentLast)
        openFile(recording);
    if (!problems.isEmpty()) {
        if (unsaid > 0)
            problems << tr("(and %n more)", nullptr, unsaid);
        showError(problems.join(QLatin1Char('\n')));
    }
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Addresses of the network too: dropped, they are told why they do not open.
    if (!event->mimeData()->urls().isEmpty())
        event->acceptProposedAction();
}

void PlayerWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << url.toString(); // an address on the network is told why it does not open
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // One recording plays; the last one dropped wins, as if opened in turn.
    openPaths(paths.mid(paths.size() - 1));
}
