#pragma once
// Addresses of network outputs: the target string a muxer opens, the output format a stream
// uses, and which targets can be probed with a TCP connect before streaming.

#include "libencoder/core/OutputSettings.h"

#include <QString>
#include <QStringList>

namespace StreamTarget {

// "Url" + "/" + "Key"; for srt:// the Url with the connection mode from "Provider" as a query
// item (only "caller", "listener" or "rendezvous"; "Custom" or empty adds none) and no key; for
// authorised custom RTMP targets the user name and password as percent-encoded user-info and
// port 1935 when none is given. Empty with *error set when the target cannot be built safely.
QString build(const StreamSettings& stream, QString* error = nullptr);

// libavformat short name of a stream's container: "flv" (RTMP), "rtsp", "webm", or "mpegts"
// for srt://, tcp:// and udp:// addresses; empty when none applies.
QString formatName(const StreamSettings& stream);

// The stream's secrets (key, password, SRT passphrase) for log masking.
QStringList secrets(const StreamSettings& stream);

// The host probe before streaming: true when the target is reached over TCP at a known remote
// host (rtmp, rtmps, rtsp, http, https, tcp in caller mode). *port gets the port to probe.
bool probeTarget(const StreamSettings& stream, QString* host, quint16* port);

} // namespace StreamTarget
