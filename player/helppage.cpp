/*
 * Shows the learner's own keys in the help page's table of keys. keysByName pairs each binding's
 * settings name with its chosen key, and withLearnersKeys rewrites the first cell of every
 * matching table row with those keys, drawn by keyHtml. pageFor hands back the program's page
 * while no key differs from its default. Otherwise it writes a rewritten copy to the user's data
 * folder and returns that, and on any failure it falls back to the program's page.
 */
#include "helppage.h"

#include "keytable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include "safefile.h"

namespace helppage {

namespace {

// The learner's key of each binding by its name ("NextSentence.1"; 0: none).
QHash<QString, int> keysByName()
{
    // chosenKeys() is index-aligned with keytable::defaults(), so bindingName(i) names the very
    // binding whose key is keys[i].
    const QVector<int> keys = keytable::chosenKeys();
    QHash<QString, int> named;
    for (int i = 0; i < keys.size(); ++i)
        named.insert(keytable::bindingName(i), keys[i]);
    return named;
}

} // namespace

// Modifiers come first in the fixed order Ctrl, Alt, Shift, Meta, then the bare key, all joined by
// '+': Ctrl|Key_Down gives "<kbd>Ctrl</kbd>+<kbd>↓</kbd>".
QString keyHtml(int key)
{
    QStringList parts;
    const std::pair<Qt::KeyboardModifier, const char*> modifiers[] = {
        {Qt::ControlModifier, "Ctrl"}, {Qt::AltModifier, "Alt"}, {Qt::ShiftModifier, "Shift"}, {Qt::MetaModifier, "Meta"}};
    for (const auto& [modifier, name] : modifiers) {
        if (key & int(modifier))
            parts << QStringLiteral("<kbd>%1</kbd>").arg(QLatin1String(name));
    }
    // Strips every modifier bit, leaving only the Qt::Key value.
    const int bare = key & ~int(Qt::KeyboardModifierMask);
    QString name;
    switch (bare) {
    case Qt::Key_Left: name = QStringLiteral("←"); break;
    case Qt::Key_Right: name = QStringLiteral("→"); break;
    case Qt::Key_Up: name = QStringLiteral("↑"); break;
    case Qt::Key_Down: name = QStringLiteral("↓"); break;
    case Qt::Key_Escape: name = QStringLiteral("Esc"); break;
    // Other keys take Qt's native name, escaped because a key such as '<' would otherwise break
    // the markup.
    default: name = QKeySequence(bare).toString(QKeySequence::NativeText).toHtmlEscaped();
    }
    parts << QStringLiteral("<kbd>%1</kbd>").arg(name);
    return parts.join(QLatin1Char('+'));
}

QString withLearnersKeys(const QString& html, const QString& folder)
{
    // The row's opening must be written exactly so, with no other attributes or spacing, and the
    // non-greedy group takes only the first cell.
    static const QRegularExpression row(QStringLiteral("<tr data-keys=\"([^\"]*)\"><td>(.*?)</td>"));
    const QHash<QString, int> keys = keysByName();
    QString out;
    qsizetype at = 0;
    for (auto rows = row.globalMatch(html); rows.hasNext();) {
        const QRegularExpressionMatch match = rows.next();
        QStringList cell;
        bool known = true;
        // A row may name several bindings, separated by spaces; each is looked up in turn.
        for (const QString& name : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int key = keys.value(name, -1); // -1: a name the table has not (an older page)
            // One unknown name keeps the page's own text for the whole row.
            known = known && key >= 0;
            // A binding given no key (0) adds nothing, and a row whose bindings all have none
            // reads "(no key)". With Alt+Down and Alt+Up, "NextSentence.1 PreviousSentence.1"
            // becomes "<kbd>Alt</kbd>+<kbd>↓</kbd> / <kbd>Alt</kbd>+<kbd>↑</kbd>".
            if (key > 0)
                cell << keyHtml(key);
        }
        // The text between the previous row and this one is copied unchanged.
        out += html.mid(at, match.capturedStart() - at);
        out += QStringLiteral("<tr data-keys=\"%1\"><td>%2</td>")
                   .arg(match.captured(1),
                        !known         ? match.captured(2)
                        : cell.isEmpty() ? QCoreApplication::translate("helppage", "(no key)")
                                         : cell.join(QStringLiteral(" / ")));
        at = match.capturedEnd();
    }
    // Everything after the last matched row.
    out += html.mid(at);
    // The trailing slash makes the folder itself the base, so relative links resolve inside it
    // rather than in its parent.
    const QString base = QStringLiteral("<base href=\"%1\">")
                             .arg(QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/')).toString(QUrl::FullyEncoded));
    const qsizetype head = out.indexOf(QLatin1String("<head>"));
    // head + 6 falls just past the six characters of "<head>"; a page without that exact tag gets
    // no base.
    if (head >= 0)
        out.insert(head + 6, base);
    return out;
}

QString pageFor(const QString& page)
{
    const QVector<keytable::Binding>& table = keytable::defaults();
    const QVector<int> keys = keytable::chosenKeys();
    // own stays true only while every default binding still has its default key; value(i) gives 0
    // past the end of keys.
    bool own = true;
    for (int i = 0; i < table.size(); ++i)
        own = own && keys.value(i) == table[i].key;
    if (own || !page.endsWith(QLatin1String(".html")))
        return page;
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return page;
    // Reads at most 8 << 20 = 8,388,608 bytes.
    const QString html = QString::fromUtf8(file.read(8 << 20));
    // Same file name under "help/" in the app's local data folder, written anew on each call.
    const QString copy = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                         + QStringLiteral("/help/") + QFileInfo(page).fileName();
    QString why;
    // The base points at the program page's folder, so its style sheet and pictures still load
    // from the copy.
    if (!QDir().mkpath(QFileInfo(copy).absolutePath())
        || !storage::writeWhole(copy, withLearnersKeys(html, QFileInfo(page).absolutePath()).toUtf8(), &why, true))
        return page;
    return copy;
}

} // namespace helppage
