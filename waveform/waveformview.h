#ifndef WAVEFORMVIEW_H
#define WAVEFORMVIEW_H

#include "peaks.h"

#include <QVector>
#include <QWidget>

#include <cstdint>

namespace waveform {

// The sound around the segment: its outline with the quiet stretches
// shaded, the segment between its two marks (handles the learner drags),
// the sentence drill's boundaries and the playhead. The wheel zooms about
// the pointer (from the whole recording down to 0.2 s across), Shift+wheel
// or a sideways wheel scrolls; a click plays from there. All times are
// microseconds of media time.
class WaveformView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int64_t narrowest = 200000; // the deepest zoom, across the strip

    explicit WaveformView(QWidget* parent = nullptr);

    // `complete`: the whole recording's outline; the quiet stretches are
    // found against its floor then (a part of it would give another).
    void setPeaks(const Peaks& peaks, bool complete = true);
    void clear();
    const Peaks& peaks() const { return outline; }
    // The recording's own span.
    void setSpan(int64_t start, int64_t end);
    void setMarks(int64_t in, int64_t out);
    void setPosition(int64_t time);
    void setBoundaries(const QVector<int64_t>& times);

    // What the strip shows: the segment with a quarter of its length (at
    // least a second) of context on each side.
    void showSegment();
    void showRange(int64_t from, int64_t to);
    int64_t viewStart() const { return from; }
    int64_t viewEnd() const { return to; }
    int64_t markIn() const { return in; }
    int64_t markOut() const { return out; }
    int64_t spanFrom() const { return spanStart; }
    int64_t spanTo() const { return spanEnd; }
    int64_t playhead() const { return position; }

    double xAt(int64_t time) const;
    int64_t timeAt(double x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The learner dragged a handle there (already kept from crossing the other).
    void markInMoved(int64_t time);
    void markOutMoved(int64_t time);
    // A click inside the strip, away from the handles.
    void playFrom(int64_t time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Handle { None, In, Out };
    Handle handleAt(double x) const;
    void dragTo(double x);
    void findQuiet();

    Peaks outline;
    QVector<bool> quiet; // per bucket: below the recording's noise floor
    QVector<int64_t> boundaries;
    int64_t spanStart = 0;
    int64_t spanEnd = 0;
    int64_t in = 0;
    int64_t out = 0;
    int64_t position = 0;
    int64_t from = 0;
    int64_t to = 1000000;
    Handle dragging = Handle::None;
    bool pressedOnStrip = false;
    // The shortest segment a drag leaves: a handle stops this far from the other.
    static constexpr int64_t shortestSegment = 20000;
};

} // namespace waveform

#endif // WAVEFORMVIEW_H
