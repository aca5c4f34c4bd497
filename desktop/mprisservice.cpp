/*
 * Publishes the player on the session D-Bus under the MPRIS interfaces. Two adaptors, parented to
 * the service, are exported with it. Their getters read the state the service holds, and their
 * writable properties and methods only emit the service's request signals for the rest of the
 * program to act on. The program reports state back through the setters, which store it and, when
 * it differs and a bus name was taken, announce it in a PropertiesChanged signal; the position is
 * pulled on each read from the function given to setPositionSource.
 */
#include "mprisservice.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QUrl>

namespace desktop {

namespace {

// The track id MPRIS clients know as "nothing open".
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

} // namespace

// org.mpris.MediaPlayer2: the program itself.
class MprisRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ uriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)

public:
    // Parented to the service, so registering that object exports this interface with it; the
    // pointer is kept to reach the service's signals and state.
    explicit MprisRoot(MprisService* owner)
        : QDBusAbstractAdaptor(owner)
        , service(owner)
    {
    }
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Lenmoss"); }
    QString desktopEntry() const { return QStringLiteral("org.lenmoss.Lenmoss"); }
    QStringList uriSchemes() const { return {QStringLiteral("file")}; }
    // The types the desktop entry opens.
    QStringList mimeTypes() const
    {
        return {
            QStringLiteral("video/mp4"),
            QStringLiteral("video/x-m4v"),
            QStringLiteral("video/x-matroska"),
            QStringLiteral("video/webm"),
            QStringLiteral("video/x-msvideo"),
            QStringLiteral("video/quicktime"),
            QStringLiteral("video/mpeg"),
            QStringLiteral("video/mp2t"),
            QStringLiteral("video/x-flv"),
            QStringLiteral("video/x-ms-wmv"),
            QStringLiteral("video/ogg"),
            QStringLiteral("application/vnd.rn-realmedia"),
            QStringLiteral("audio/mpeg"),
            QStringLiteral("audio/mp4"),
            QStringLiteral("audio/x-m4a"),
            QStringLiteral("audio/wav"),
            QStringLiteral("audio/x-wav"),
            QStringLiteral("audio/flac"),
            QStringLiteral("audio/x-flac"),
            QStringLiteral("audio/ogg"),
            QStringLiteral("audio/x-vorbis+ogg"),
            QStringLiteral("audio/x-opus+ogg"),
            QStringLiteral("audio/aac"),
            QStringLiteral("audio/x-ms-wma"),
            QStringLiteral("audio/ac3"),
            QStringLiteral("audio/x-matroska"),
        };
    }

public slots:
    // Both only emit, leaving raising and quitting to whatever is connected.
    void Raise() { emit service->raiseRequested(); }
    void Quit() { emit service->quitRequested(); }

private:
    MprisService* service;
};

// org.mpris.MediaPlayer2.Player: what plays and how.
class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canPlay)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayer(MprisService* owner)
        : QDBusAbstractAdaptor(owner)
        , service(owner)
    {
    }
    QString playbackStatus() const { return service->playbackStatus(); }
    QString loopStatus() const { return service->loopStatus(); }
    // Any value other than the three names is ignored without an error reply.
    void setLoopStatus(const QString& status)
    {
        // No playlist: its loop is the recording's segment's, as Track.
        if (status == QLatin1String("None"))
            emit service->loopRequested(false);
        else if (status == QLatin1String("Track") || status == QLatin1String("Playlist"))
            emit service->loopRequested(true);
    }
    double rate() const { return service->rate(); }
    // Positive rates are passed on without being checked against MinimumRate and MaximumRate here;
    // negative ones are dropped.
    void setRate(double rate)
    {
        // 0 is a pause (as MPRIS has it); below it nothing.
        if (rate == 0.0)
            emit service->pauseRequested();
        else if (rate > 0.0)
            emit service->rateRequested(rate);
    }
    double minimumRate() const { return service->slowest(); }
    double maximumRate() const { return service->fastest(); }
    QVariantMap metadata() const { return service->metadata(); }
    double volume() const { return service->volume(); }
    void setVolume(double volume) { emit service->volumeRequested(volume); }
    qlonglong position() const { return service->position(); }
    bool canGoNext() const { return service->canGoNext(); }
    bool canGoPrevious() const { return service->canGoPrevious(); }
    // CanPause and CanSeek are read through this same getter, and setTrack announces all three
    // with one value.
    bool canPlay() const { return service->canPlay(); }
    bool canControl() const { return true; }

public slots:
    void Next() { emit service->nextRequested(); }
    void Previous() { emit service->previousRequested(); }
    void Pause() { emit service->pauseRequested(); }
    void PlayPause() { emit service->playPauseRequested(); }
    void Stop() { emit service->stopRequested(); }
    void Play() { emit service->playRequested(); }
    // The MPRIS offset is relative to the current position, in microseconds, and is passed on
    // unconverted.
    void Seek(qlonglong offset) { emit service->seekRequested(offset); }
    // Each setTrack counts up the number inside the id, so an id taken before the latest setTrack
    // never matches.
    void SetPosition(const QDBusObjectPath& track, qlonglong at)
    {
        // For the track playing only: a late request for the one before is dropped.
        if (track.path() == service->trackId())
            emit service->positionRequested(at);
    }
    void OpenUri(const QString& uri)
    {
        // Longer than any file's address can be (a path of PATH_MAX bytes,
        // each written %XX): refused before it is parsed or shown.
        constexpr qsizetype longestUri = 16 * 1024;
        // 16 * 1024 is 16384 characters; an empty address passes this check and is then skipped
        // without any error.
        if (uri.size() > longestUri) {
            service->sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("An address of %1 characters is no file's address").arg(uri.size()));
            return;
        }
        // Any address: one that is no file of this computer's is told why
        // it does not open, not silently ignored.
        if (!uri.isEmpty())
            emit service->openRequested(uri);
    }

signals:
    // Emitted from jumped(); as a signal of an exported adaptor it is relayed to the bus.
    void Seeked(qlonglong position);

private:
    MprisService* service;
};

// The adaptors must exist before registerObject, which exports the children that are adaptors. If
// the bus is absent, the object cannot be registered or no name can be taken, name stays empty and
// changed() and the destructor do nothing.
MprisService::MprisService(QObject* parent)
    : QObject(parent)
{
    new MprisRoot(this);
    new MprisPlayer(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (!bus.registerObject(QLatin1String(objectPath), this))
        return;
    // A second program of the user's own (started anyway) takes a name of
    // its own, suffixed as MPRIS clients look for it.
    for (const QString& wanted : {QStringLiteral("org.mpris.MediaPlayer2.lenmoss"),
                                  QStringLiteral("org.mpris.MediaPlayer2.lenmoss.instance%1")
                                      .arg(QCoreApplication::applicationPid())}) {
        // The plain name is tried first and the first one taken wins; with process id 4242 the
        // second is org.mpris.MediaPlayer2.lenmoss.instance4242.
        if (bus.registerService(wanted)) {
            name = wanted;
            break;
        }
    }
}

// Only a service that took a bus name undoes its registration, name first, then the object.
MprisService::~MprisService()
{
    if (name.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(name);
    bus.unregisterObject(QLatin1String(objectPath));
}

// The counter rises even when the same path is set again, giving a new trackId, and a new track
// clears the stopped mark. An empty path means nothing open: CanPlay, CanPause and CanSeek go
// false and the metadata holds only the no-track id.
void MprisService::setTrack(const QString& path, int64_t trackLength)
{
    track = path;
    length = trackLength;
    ++trackNumber;
    stopped = false;
    const bool any = !track.isEmpty();
    changed("org.mpris.MediaPlayer2.Player",
            {{QStringLiteral("Metadata"), metadata()},
             {QStringLiteral("CanPlay"), any},
             {QStringLiteral("CanPause"), any},
             {QStringLiteral("CanSeek"), any},
             {QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

// Returns early when nothing changes, but a report of playing while marked stopped still goes
// through, because playbackStatus checks the stopped mark before playing and this clears it.
void MprisService::setPlaying(bool now)
{
    if (playing == now && !(now && stopped))
        return;
    playing = now;
    if (now)
        stopped = false;
    changed("org.mpris.MediaPlayer2.Player", {{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MprisService::setStopped()
{
    // Ignored with no track open or when already stopped; playing is cleared too, so a later
    // setPlaying(true) counts as a change.
    if (stopped || track.isEmpty())
        return;
    stopped = true;
    playing = false;
    changed("org.mpris.MediaPlayer2.Player", {{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MprisService::setLooping(bool now)
{
    if (looping == now)
        return;
    looping = now;
    changed("org.mpris.MediaPlayer2.Player", {{QStringLiteral("LoopStatus"), loopStatus()}});
}

// Only Track or None is reported; a Playlist request, forwarded as looping on, reads back as Track
// once setLooping(true) is called.
QString MprisService::loopStatus() const
{
    return looping ? QStringLiteral("Track") : QStringLiteral("None");
}

// Values are compared exactly, so only a different number announces a new rate; setVolume below
// works the same way.
void MprisService::setRate(double rate)
{
    if (currentRate == rate)
        return;
    currentRate = rate;
    changed("org.mpris.MediaPlayer2.Player", {{QStringLiteral("Rate"), rate}});
}

void MprisService::setVolume(double volume)
{
    if (currentVolume == volume)
        return;
    currentVolume = volume;
    changed("org.mpris.MediaPlayer2.Player", {{QStringLiteral("Volume"), volume}});
}

void MprisService::setCanStep(bool next, bool previous)
{
    if (canNext == next && canPrevious == previous)
        return;
    canNext = next;
    canPrevious = previous;
    // Both flags go out in one signal even if only one of them changed.
    changed("org.mpris.MediaPlayer2.Player",
            {{QStringLiteral("CanGoNext"), next}, {QStringLiteral("CanGoPrevious"), previous}});
}

// Position is never pushed: clients read it on demand, and only a jump is announced, through
// jumped().
void MprisService::setPositionSource(std::function<int64_t()> source)
{
    positionOf = std::move(source);
}

void MprisService::jumped(int64_t at)
{
    if (auto* player = findChild<MprisPlayer*>())
        emit player->Seeked(at);
}

QString MprisService::playbackStatus() const
{
    // Stopped wins over playing: with a track open, not stopped and playing false, the status is
    // Paused.
    if (track.isEmpty() || stopped)
        return QStringLiteral("Stopped");
    return playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QString MprisService::trackId() const
{
    // With trackNumber 3 the id is /org/lenmoss/Track/3; with no track it is the MPRIS no-track
    // path.
    return track.isEmpty() ? noTrack : QStringLiteral("/org/lenmoss/Track/%1").arg(trackNumber);
}

// Stored only, with no signal; clients see the new range when they next read MinimumRate or
// MaximumRate.
void MprisService::setRateRange(double slowestRate, double fastestRate)
{
    minimumRate = slowestRate;
    maximumRate = fastestRate;
}

QVariantMap MprisService::metadata() const
{
    if (track.isEmpty())
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))}};
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))},
        {QStringLiteral("mpris:length"), qlonglong(length)},
        {QStringLiteral("xesam:title"), QFileInfo(track).completeBaseName()},
        {QStringLiteral("xesam:url"), QUrl::fromLocalFile(track).toString()},
    };
}

int64_t MprisService::position() const
{
    // No source or no track gives 0, and a negative value from the source is raised to 0.
    return positionOf && !track.isEmpty() ? std::max<int64_t>(positionOf(), 0) : 0;
}

void MprisService::changed(const char* interface, const QVariantMap& properties)
{
    if (name.isEmpty())
        return;
    // PropertiesChanged carries the interface name, the changed values and an empty list of
    // invalidated properties.
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(interface) << properties << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace desktop

#include "mprisservice.moc"
