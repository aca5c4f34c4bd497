/*
 * Draws a recording's peaks over a zoomable window [from, to) of media time inside the span set by
 * setSpan. The segment's in and out marks appear as draggable yellow handles, along with the
 * playhead, the sentence boundaries and shaded quiet stretches. xAt and timeAt map between time
 * and x. setMarks moves the view to the segment, while showRange keeps each view within the span.
 * A press picks a handle or the strip; moves drag the handle and emit the new mark; a release on
 * the strip emits playFrom. The wheel zooms about the pointer or scrolls.
 */
#include "waveformview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace waveform {
namespace {

// The control bar's colours: its dark blue, the slider's yellow band and flags.
const QColor background(0x08, 0x38, 0x51);
const QColor segmentBackground(0x11, 0x56, 0x7d);
const QColor quietShade(0x05, 0x26, 0x38);
const QColor outlineColour(0x8f, 0xd8, 0xff);
const QColor segmentOutline(0xe8, 0xf6, 0xff);
const QColor handleColour(0xff, 0xff, 0x00);
const QColor playheadColour(0xff, 0xff, 0xff);
const QColor boundaryColour(0xff, 0xff, 0xff, 90);
constexpr double grabDistance = 6.0; // pixels either side of a handle

} // namespace

WaveformView::WaveformView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("waveform"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("The sound around the segment: drag the yellow handles to move its start and end, click to "
                  "play from there, turn the wheel to zoom (Shift+wheel scrolls)"));
}

QSize WaveformView::sizeHint() const
{
    return {400, 64};
}

QSize WaveformView::minimumSizeHint() const
{
    return {100, 40};
}

void WaveformView::setPeaks(const Peaks& peaks, bool complete)
{
    // Quiet stretches are found only in complete peaks, because the percentiles of a partial
    // outline would change as more arrives.
    outline = peaks;
    if (complete)
        findQuiet();
    else
        quiet.clear();
    update();
}

void WaveformView::clear()
{
    outline = Peaks();
    quiet.clear();
    boundaries.clear();
    update();
}

void WaveformView::setSpan(int64_t start, int64_t end)
{
    spanStart = start;
    // The end is kept at least 1 µs past the start, so the span is never empty. No repaint is
    // asked for here.
    spanEnd = std::max(end, start + 1);
}

void WaveformView::setMarks(int64_t markIn, int64_t markOut)
{
    // Unchanged marks return early, so a view the user has zoomed or scrolled is not pulled back
    // to the segment.
    if (markIn == in && markOut == out)
        return;
    in = markIn;
    out = markOut;
    // While a handle is being dragged the view stays still, so the mapping under the pointer does
    // not shift mid-drag.
    if (dragging == Handle::None)
        showSegment();
    update();
}

void WaveformView::setPosition(int64_t time)
{
    if (time == position)
        return;
    const double before = xAt(position);
    position = time;
    const double now = xAt(position);
    // Only the two thin strips the playhead leaves and enters.
    update(QRect(static_cast<int>(std::floor(std::min(before, now))) - 2, 0,
                 static_cast<int>(std::ceil(std::abs(now - before))) + 5, height()));
}

void WaveformView::setBoundaries(const QVector<int64_t>& times)
{
    boundaries = times;
    update();
}

void WaveformView::showSegment()
{
    const int64_t length = std::max<int64_t>(out - in, 0);
    // A quarter of the segment shows on each side, and at least 1 s: marks at 10 s and 18 s show 8
    // s to 20 s.
    const int64_t context = std::max<int64_t>(length / 4, 1000000);
    showRange(in - context, out + context);
}

void WaveformView::showRange(int64_t start, int64_t end)
{
    const int64_t whole = spanEnd - spanStart;
    // The length lies between narrowest and the whole span; a span shorter than narrowest still
    // gets a narrowest-wide view, which may run past it.
    int64_t length = std::clamp<int64_t>(end - start, narrowest, std::max(whole, narrowest));
    int64_t first = start + (end - start - length) / 2;
    // Within the recording where it is long enough.
    if (whole >= length)
        first = std::clamp(first, spanStart, spanEnd - length);
    from = first;
    to = first + length;
    update();
}

double WaveformView::xAt(int64_t time) const
{
    return static_cast<double>(time - from) * width() / static_cast<double>(std::max<int64_t>(to - from, 1));
}

int64_t WaveformView::timeAt(double x) const
{
    return from + static_cast<int64_t>(std::llround(x / std::max(width(), 1) * static_cast<double>(to - from)));
}

void WaveformView::findQuiet()
{
    // Quiet: a bucket whose loudest sample is within a few steps of the
    // recording's floor (its quietest tenth), as the pauses between words.
    quiet.fill(false, outline.buckets());
    if (outline.buckets() == 0)
        return;
    // A bucket's level is the larger of its |low| and its high.
    QVector<int> level(outline.buckets());
    for (int i = 0; i < outline.buckets(); ++i)
        level[i] = std::max(std::abs(static_cast<int>(static_cast<signed char>(outline.lows.at(i)))),
                            static_cast<int>(static_cast<signed char>(outline.highs.at(i))));
    QVector<int> sorted = level;
    // Two nth_element calls give the 10th and 90th percentiles; the second call reorders the
    // partly ordered vector correctly.
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 10, sorted.end());
    const int floor = sorted[sorted.size() / 10];
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 9 / 10, sorted.end());
    const int loud = sorted[sorted.size() * 9 / 10];
    // With a floor of 3 and a loud level of 83, buckets at or below 3 + 10 = 13 count as quiet.
    const int below = floor + std::max(2, (loud - floor) / 8);
    // Only stretches of 150 ms or more are pauses.
    constexpr int shortest = 150000 / Peaks::bucketUs;
    for (int i = 0; i < level.size();) {
        int end = i;
        while (end < level.size() && level[end] <= below)
            ++end;
        if (end - i >= shortest)
            std::fill(quiet.begin() + i, quiet.begin() + end, true);
        // A loud bucket leaves end equal to i, so i + 1 moves past it.
        i = std::max(end, i + 1);
    }
}

void WaveformView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, background);
    const double xIn = xAt(in);
    const double xOut = xAt(out);
    painter.fillRect(QRectF(xIn, 0, xOut - xIn, height()).intersected(QRectF(dirty)), segmentBackground);

    // One column per device pixel: crisp at any scale.
    const double ratio = devicePixelRatioF();
    // With a pixel ratio of 2 and width 400 there are 800 columns, each 0.5 logical pixels wide
    // and each covering length / 800 of media time.
    const int columns = static_cast<int>(std::ceil(width() * ratio));
    const int firstColumn = std::max(0, static_cast<int>(std::floor(dirty.left() * ratio)));
    const int lastColumn = std::min(columns, static_cast<int>(std::ceil((dirty.right() + 1) * ratio)));
    const double middle = height() / 2.0;
    const double scale = (height() / 2.0 - 2.0) / 127.0;
    const double columnWidth = 1.0 / ratio;
    const int64_t length = to - from;
    for (int c = firstColumn; c < lastColumn; ++c) {
        const int64_t t0 = from + length * c / columns;
        const int64_t t1 = from + length * (c + 1) / columns;
        const double x = c / ratio;
        const int64_t bucket = outline.bucketAt((t0 + t1) / 2);
        // Quiet shading comes from the bucket under each column's middle and is drawn before the
        // check for outline coverage.
        if (bucket >= 0 && bucket < quiet.size() && quiet[bucket])
            painter.fillRect(QRectF(x, 0, columnWidth, height()), quietShade);
        if (outline.buckets() == 0 || t1 <= outline.start || t0 >= outline.end())
            continue;
        const auto [low, high] = outline.range(t0, t1);
        const bool inside = t0 >= in && t1 <= out;
        // 127 reaches half the height less 2 pixels. A bar is at least one column tall, so silent
        // stretches still show a line; it is drawn bright only when the whole column lies between
        // the marks.
        painter.fillRect(QRectF(x, middle - high * scale, columnWidth, std::max((high - low) * scale, columnWidth)),
                         inside ? segmentOutline : outlineColour);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    // The drill's sentences.
    painter.setPen(QPen(boundaryColour, 0, Qt::DotLine));
    for (const int64_t time : std::as_const(boundaries)) {
        const double x = xAt(time);
        // Lines outside the dirty rectangle (widened by 1 pixel) are skipped.
        if (x >= dirty.left() - 1 && x <= dirty.right() + 1)
            painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    // The handles: a line with a grip at the top, like the slider's flags.
    for (const double x : {xIn, xOut}) {
        painter.setPen(QPen(handleColour, 2));
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        const bool start = x == xIn;
        // The grip points inward: right from the in handle and left from the out handle.
        const QPointF grip[] = {{x, 0}, {start ? x + 7 : x - 7, 0}, {x, 7}};
        painter.setBrush(handleColour);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(grip, 3);
    }
    // The playhead.
    painter.setPen(QPen(playheadColour, 1));
    const double xNow = xAt(position);
    painter.drawLine(QPointF(xNow, 0), QPointF(xNow, height()));
}

WaveformView::Handle WaveformView::handleAt(double x) const
{
    const double toIn = std::abs(x - xAt(in));
    const double toOut = std::abs(x - xAt(out));
    // Within reach means within grabDistance pixels of a handle.
    if (std::min(toIn, toOut) > grabDistance)
        return Handle::None;
    // Both within reach (a short segment): the one on the pointer's side.
    if (toIn <= grabDistance && toOut <= grabDistance)
        return x < (xAt(in) + xAt(out)) / 2 ? Handle::In : Handle::Out;
    return toIn < toOut ? Handle::In : Handle::Out;
}

void WaveformView::dragTo(double x)
{
    const int64_t time = std::clamp(timeAt(x), spanStart, spanEnd);
    if (dragging == Handle::In) {
        in = std::min(time, out - shortestSegment);
        emit markInMoved(in);
    } else if (dragging == Handle::Out) {
        out = std::max(time, in + shortestSegment);
        emit markOutMoved(out);
    }
    update();
}

void WaveformView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging = handleAt(event->position().x());
    // A press off the handles is remembered, so that a release can play from there.
    pressedOnStrip = dragging == Handle::None;
}

void WaveformView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging != Handle::None) {
        dragTo(event->position().x());
        return;
    }
    // Without a drag, the cursor only shows whether a handle is within reach.
    setCursor(handleAt(event->position().x()) == Handle::None ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (dragging != Handle::None)
        dragTo(event->position().x());
    else if (pressedOnStrip && rect().contains(event->position().toPoint()))
        emit playFrom(std::clamp(timeAt(event->position().x()), spanStart, spanEnd));
    dragging = Handle::None;
    pressedOnStrip = false;
}

void WaveformView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    const int64_t length = to - from;
    if (event->modifiers() & Qt::ShiftModifier || std::abs(steps.x()) > std::abs(steps.y())) {
        // A tenth of the view per notch.
        const int notches = (steps.x() != 0 ? steps.x() : steps.y());
        // One 120-unit notch shifts a tenth of the view; a positive delta moves the view earlier.
        // A horizontal wheel scrolls as well.
        const int64_t shift = -length * notches / 1200;
        showRange(from + shift, to + shift);
    } else if (steps.y() != 0) {
        // About the pointer: what is under it stays there.
        const double factor = std::pow(0.8, steps.y() / 120.0);
        const double x = event->position().x();
        const int64_t pinned = timeAt(x);
        const int64_t newLength = std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(length) * factor),
                                                      narrowest, std::max(spanEnd - spanStart, narrowest));
        // View 0-10 s, width 500, pointer at x 250: pinned is 5 s, and one notch gives 8 s
        // starting at 5 - 0.5 * 8 = 1 s. Near the span's edges, showRange's shift takes precedence
        // over the pinning.
        const int64_t start = pinned - static_cast<int64_t>(x / std::max(width(), 1) * static_cast<double>(newLength));
        showRange(start, start + newLength);
    }
    event->accept();
}

} // namespace waveform
