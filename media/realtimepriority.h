#ifndef REALTIMEPRIORITY_H
#define REALTIMEPRIORITY_H

#include <QString>

// A real-time scheduling priority for the thread that feeds the sound
// device: on a machine kept busy by other programs it is then never kept
// from the device long enough for the device to run dry.
//
// On Linux the thread asks the kernel first (allowed to root and where
// RLIMIT_RTPRIO allows it), then RealtimeKit on the system bus, as sound
// servers do. Either way it runs round-robin at a low real-time priority,
// children do not inherit it, and should it ever compute for longer than
// RealtimeKit allows without waiting, it goes back to normal scheduling
// rather than have the kernel end the program. Elsewhere Qt's time-critical
// priority is asked for. LENMOSS_SOUND_PRIORITY=normal leaves the thread
// as it is.
namespace realtimepriority {

struct Outcome {
    bool granted = false;
    QString how; // by whom it was granted, or why not
};

// For the calling thread, until it ends or calls lower().
Outcome raiseCurrentThread();
// Back to normal scheduling (the calling thread).
void lower();
// The sound library's own threads in this process, which carry what the
// raised thread wrote on to the sound server (PulseAudio's client main
// loops, Qt's sink's among them): raised the same way, for as long as they
// run. Those raised before are left as they are.
Outcome raiseOutputThreads();

} // namespace realtimepriority

#endif // REALTIMEPRIORITY_H
