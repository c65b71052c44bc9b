#pragma once
// Keeps the chat channels of the process's peer connections on SCTP associations of their own.
// GStreamer's SCTP elements share one association per association id across the whole process,
// and webrtcbin gives each of its SCTP transports a random id of 16 bits: with several peer
// connections alive (a call per guest, and a new peer connection at every join) two of them
// now and then draw the same id and run on one association: the one made later takes over the
// association's packet callbacks, the association's packets and timers reach the SCTP elements
// of both, and one that goes down keeps its SCTP encoder streaming after its pipeline stopped
// (its release then takes seconds). keepApart gives every SCTP element added inside a
// pipeline the pipeline's own id, before the element starts and looks its association up: an
// id no other pipeline kept apart holds while it lives, and not given again until the others
// of 16 bits have been.
//
// Threads: keepApart on any thread, before the pipeline's webrtcbin makes its SCTP transport;
// the ids are handed out under a mutex of their own; an id goes back when its pipeline is
// finalized.

typedef struct _GstElement GstElement;

namespace SctpAssociations {

// Ids a pipeline may be given: 1 to kLastId.
constexpr unsigned kLastId = 65534;

// Every SCTP element later added at any depth inside the pipeline takes the pipeline's own
// association id. Once per pipeline; false (nothing changed) when no id is free.
bool keepApart(GstElement* pipeline);
// The association id keepApart gave the pipeline, or 0.
unsigned idOf(GstElement* pipeline);
// Ids given to pipelines that live.
int inUse();

} // namespace SctpAssociations
