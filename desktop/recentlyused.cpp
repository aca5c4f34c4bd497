/*
 * Records that a file was opened in an XBEL list of recently used files. `add` either parses the
 * existing list into a DOM, refusing a file that is too large, not a regular file or not rooted at
 * `xbel`, or builds an empty document. It then finds or creates the file's bookmark, refreshes its
 * stamps, media type and this application's entry, and writes the whole document back through
 * QSaveFile. The helpers in the anonymous namespace find a child element or append one, so the
 * other applications' bookmarks and metadata pass through unchanged.
 */
#include "recentlyused.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace desktop::recentlyused {

namespace {

const QString bookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString owner = QStringLiteral("http://freedesktop.org");
const QString application = QStringLiteral("Lenmoss");
// Files bigger than this are not a list of recent files: left alone.
constexpr qint64 largest = 16 << 20;

// UTC in ISO 8601 with milliseconds, the form written into every added/modified/visited attribute.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The child `tag` of `parent` whose `attribute` is `value`, or none.
QDomElement childWith(const QDomElement& parent, const QString& tag, const QString& attribute, const QString& value)
{
    // Only direct children with that tag are scanned, and the first match wins, so any later
    // duplicates are never touched.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        if (e.attribute(attribute) == value)
            return e;
    }
    // A null element; callers test isNull() before using it.
    return {};
}

// Matches on the literal qualified name, prefix included, and appends the new element after any
// existing children.
QDomElement childOrNew(QDomDocument& document, QDomElement parent, const QString& qualified)
{
    QDomElement found = parent.firstChildElement(qualified);
    if (found.isNull())
        found = parent.appendChild(document.createElement(qualified)).toElement();
    return found;
}

// The freedesktop.org metadata of a bookmark, made where it is missing.
QDomElement metadataOf(QDomDocument& document, QDomElement bookmark)
{
    QDomElement info = childOrNew(document, bookmark, QStringLiteral("info"));
    // The metadata block is picked by its owner attribute, so blocks of other owners under the
    // same info stay as they are.
    if (QDomElement found = childWith(info, QStringLiteral("metadata"), QStringLiteral("owner"), owner); !found.isNull())
        return found;
    QDomElement metadata = info.appendChild(document.createElement(QStringLiteral("metadata"))).toElement();
    metadata.setAttribute(QStringLiteral("owner"), owner);
    return metadata;
}

} // namespace

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/recently-used.xbel");
}

bool add(const QString& file, const QString& mimeType, const QString& list, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString href = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded());
    QDomDocument document;
    QFile existing(list);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return fail(existing.errorString());
        // Checked before any reading, so a huge file or a directory is rejected without being
        // parsed.
        if (existing.size() > largest || !QFileInfo(list).isFile())
            return fail(QStringLiteral("not a list of recent files"));
        QString parseError;
        // A parse failure or another root element returns early, before the save below, so the
        // file is left untouched.
        if (!document.setContent(&existing, &parseError) || document.documentElement().tagName() != QLatin1String("xbel"))
            return fail(QStringLiteral("not XBEL: ") + parseError); // another's file: never written over
        // Closed before QSaveFile replaces the same path.
        existing.close();
    } else {
        document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                                  QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        QDomElement root = document.createElement(QStringLiteral("xbel"));
        root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        root.setAttribute(QStringLiteral("xmlns:bookmark"), bookmarkNamespace);
        root.setAttribute(QStringLiteral("xmlns:mime"), mimeNamespace);
        document.appendChild(root);
    }
    QDomElement root = document.documentElement();
    // The prefixes the entries use, where a list was written without them.
    if (!root.hasAttribute(QStringLiteral("xmlns:bookmark")))
        root.setAttribute(QStringLiteral("xmlns:bookmark"), bookmarkNamespace);
    if (!root.hasAttribute(QStringLiteral("xmlns:mime")))
        root.setAttribute(QStringLiteral("xmlns:mime"), mimeNamespace);

    // One stamp for every attribute set in this call, so they all agree.
    const QString stamp = now();
    QDomElement bookmark = childWith(root, QStringLiteral("bookmark"), QStringLiteral("href"), href);
    if (bookmark.isNull()) {
        bookmark = root.appendChild(document.createElement(QStringLiteral("bookmark"))).toElement();
        bookmark.setAttribute(QStringLiteral("href"), href);
        // `added` is written only when the bookmark is created; modified and visited are refreshed
        // on every call.
        bookmark.setAttribute(QStringLiteral("added"), stamp);
    }
    bookmark.setAttribute(QStringLiteral("modified"), stamp);
    bookmark.setAttribute(QStringLiteral("visited"), stamp);

    QDomElement metadata = metadataOf(document, bookmark);
    QDomElement mime = childOrNew(document, metadata, QStringLiteral("mime:mime-type"));
    // The media type is overwritten with the one given on each call.
    mime.setAttribute(QStringLiteral("type"), mimeType);
    QDomElement applications = childOrNew(document, metadata, QStringLiteral("bookmark:applications"));
    QDomElement ours =
        childWith(applications, QStringLiteral("bookmark:application"), QStringLiteral("name"), application);
    if (ours.isNull()) {
        ours = applications.appendChild(document.createElement(QStringLiteral("bookmark:application"))).toElement();
        ours.setAttribute(QStringLiteral("name"), application);
        ours.setAttribute(QStringLiteral("exec"), QStringLiteral("'lenmoss %u'"));
        // Starts at 0 so the increment below makes a new entry's count 1.
        ours.setAttribute(QStringLiteral("count"), 0);
    }
    ours.setAttribute(QStringLiteral("modified"), stamp);
    // A count of "3" becomes 4; a missing or non-numeric count reads as 0 and becomes 1.
    ours.setAttribute(QStringLiteral("count"), ours.attribute(QStringLiteral("count")).toInt() + 1);

    // The parent directory is created if absent; a failure here surfaces when the file is opened
    // below.
    QDir().mkpath(QFileInfo(list).absolutePath());
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old list whole.
    QSaveFile out(list);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    out.write(document.toByteArray(2));
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace desktop::recentlyused
