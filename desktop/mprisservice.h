#ifndef MPRISSERVICE_H
#define MPRISSERVICE_H

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace desktop {

// The player as the desktop's media controls see it: MPRIS 2 on the
// session bus (org.mpris.MediaPlayer2.lenmoss), so that media keys, the
// panel's player applet and phones paired with the computer work it. It
// holds no state of the player's own: the window tells it what plays and
// how (setTrack, setPlaying, ...), and it turns the desktop's requests into
// signals the window acts on. Next and Previous are the sentence drill's
// next and previous sentence. Without a session bus it does nothing.
// GUI thread only.
class MprisService : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";

    explicit MprisService(QObject* parent = nullptr);
    ~MprisService() override;

    // The name it holds on the bus, empty when it holds none.
    QString busName() const { return name; }

    // The recording open (empty: none) and its length in microseconds.
    void setTrack(const QString& path, int64_t length);
    void setPlaying(bool playing);
    // Stopped by the desktop's Stop: paused at the beginning, told as
    // stopped until it plays again.
    void setStopped();
    // Whether the segment plays again at its end (LoopStatus Track) or not (None).
    void setLooping(bool looping);
    void setRate(double rate);
    // The speeds the player offers.
    void setRateRange(double slowestRate, double fastestRate);
    void setVolume(double volume);
    void setCanStep(bool next, bool previous);
    // Where the recording is, in microseconds from its start: asked for
    // when the desktop reads the position.
    void setPositionSource(std::function<int64_t()> source);
    // The recording jumped (a seek, a loop round, a sentence): the desktop
    // moves its position bar.
    void jumped(int64_t position);

    // What the desktop sees now (the properties of both interfaces).
    QString playbackStatus() const;
    QString loopStatus() const;
    QVariantMap metadata() const;
    int64_t position() const;
    double rate() const { return currentRate; }
    double slowest() const { return minimumRate; }
    double fastest() const { return maximumRate; }
    // The id of the recording open, or of none.
    QString trackId() const;
    double volume() const { return currentVolume; }
    bool canPlay() const { return !track.isEmpty(); }
    bool canGoNext() const { return canNext; }
    bool canGoPrevious() const { return canPrevious; }

signals:
    void raiseRequested();
    void quitRequested();
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    // By `offset` microseconds from where it is; to `position` from the start.
    void seekRequested(qint64 offset);
    void positionRequested(qint64 position);
    void openRequested(const QString& path);
    void rateRequested(double rate);
    void loopRequested(bool loop);
    void volumeRequested(double volume);

private:
    // The adaptors answer calls on the bus for this object: a call they
    // refuse is answered with an error through its context.
    friend class MprisPlayer;

    // The properties that changed, sent as the bus's PropertiesChanged.
    void changed(const char* interface, const QVariantMap& properties);

    QString name;
    QString track;
    int64_t length = 0;
    int trackNumber = 0; // each recording opened gets a track id of its own
    bool playing = false;
    bool stopped = false; // by Stop, until played again
    bool looping = false;
    double currentRate = 1.0;
    double minimumRate = 1.0;
    double maximumRate = 1.0;
    double currentVolume = 1.0;
    bool canNext = false;
    bool canPrevious = false;
    std::function<int64_t()> positionOf;
};

} // namespace desktop

#endif // MPRISSERVICE_H
