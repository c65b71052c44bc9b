#pragma once
// Real-time scheduling for the calling thread where the system permits it.

namespace RealtimePriority {

// Moves the calling thread to SCHED_FIFO at a moderate priority. Returns false when the process
// may not do so (no CAP_SYS_NICE, no RLIMIT_RTPRIO); the first refusal is logged once per
// process, later ones silently. The thread keeps its normal policy then.
bool tryRaiseCurrentThread();

} // namespace RealtimePriority
