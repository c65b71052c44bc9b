#pragma once
// What addresses scene objects may hand the engine. Scene files and templates come from
// anywhere, so an address read from one is checked before the engine is asked to open it:
//  - network streams: rtmp, rtmps, rtsp, mms, tcp, udp, srt, http and https with a host (a
//    "udp://@:port" that would listen to anyone has none and is refused);
//  - HLS: an http or https play list, or a local ".m3u8" file;
//  - web pages: http and https; a local "file:" page only where the user chose to allow it.
// Log lines show addresses without user info and query (shown()), and a page address is
// stored without user info and fragment (stored()), so that tokens stay out of logs and
// scene files.

#include <QString>
#include <QUrl>

namespace KStudio {

namespace SourceAddress {

bool streamAllowed(const QString& address);
bool hlsAllowed(const QString& address);
bool pageAllowed(const QString& address, bool allowLocalFiles);

// The form an address takes in a log line.
QString shown(const QString& address);
// The form a page address is written back in.
QString stored(const QUrl& url);

} // namespace SourceAddress

} // namespace KStudio
