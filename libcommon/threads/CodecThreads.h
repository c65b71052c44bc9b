#pragma once
// How many threads a codec opened on the calling thread takes: one for each processor the
// program may run on (its affinity, as libavutil and the ffmpeg tool count them), not each the
// machine has. Threads beyond those only take turns, each holding work of its own in flight.
// A codec with a ceiling of its own applies it on top.

namespace CodecThreads {

// The processors the calling thread may run on; at least 1.
int processors();

// libavcodec's thread count for this many processors: 1 to 16, the most libavcodec takes when
// it picks for itself.
int forProcessors(int processors);

// forProcessors(processors()).
int count();

} // namespace CodecThreads
