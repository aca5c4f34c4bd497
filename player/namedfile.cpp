/*
 * Tells addresses from paths and turns either into what the player opens: an absolute local path
 * for plain names and for file addresses of this computer, and the text unchanged for any other
 * address.
 */
#include "namedfile.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace namedfile {

namespace {

// A file of this computer's: file:///… or file://localhost/… (file://host/…
// names another machine's).
bool isOwnFile(const QUrl& url)
{
    return url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
}

} // namespace

bool isAddress(const QString& named)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+://|file:/)"));
    return scheme.match(named).hasMatch();
}

bool isNetworkAddress(const QString& named)
{
    return isAddress(named) && !isOwnFile(QUrl(named));
}

QString toPath(const QString& named, const QDir& from)
{
    // Relative names resolve against `from`; absolute ones stay as they are.
    if (!isAddress(named))
        return from.absoluteFilePath(named);
    const QUrl url(named);
    if (!isOwnFile(url))
        return named;
    return url.host().isEmpty() ? url.toLocalFile() : url.path(QUrl::FullyDecoded); // file://localhost/… is /…
}

} // namespace namedfile
