#include "pictureschedule.h"

#include <algorithm>

namespace {

double seconds(int64_t us)
{
    return static_cast<double>(us) / 1000000.0;
}

} // namespace

void PictureSchedule::reset(int64_t nowUs)
{
    shown = 0.0;
    shownAtUs = nowUs;
    dueAt = seconds(nowUs);
    lastPts = 0.0;
    lastDelay = 0.04;
    started = false;
}

double PictureSchedule::show(double pts, bool afterSeek, int64_t nowUs)
{
    shown = pts;
    shownAtUs = nowUs;
    double delay = pts - lastPts;
    if (afterSeek || !started) {
        // However long the first picture took to come, the ones after it
        // keep their pace from it rather than hurry to make up for it.
        delay = lastDelay;
        dueAt = seconds(nowUs);
        started = true;
    } else if (delay > 0.0 && delay < 1.0) {
        lastDelay = delay;
    } else {
        delay = lastDelay; // a first picture, a loop back or a speed change
    }
    lastPts = pts;
    dueAt += delay;
    return std::max(0.01, dueAt - seconds(nowUs));
}

void PictureSchedule::dueIn(double wait, int64_t nowUs)
{
    dueAt = seconds(nowUs) + wait;
}

void PictureSchedule::resume(double position, int64_t nowUs)
{
    dueAt += seconds(nowUs - shownAtUs);
    shown = position;
    shownAtUs = nowUs;
}

double PictureSchedule::position(int64_t nowUs, bool paused) const
{
    const double at = shown.load();
    return paused ? at : at + seconds(nowUs - shownAtUs.load());
}
