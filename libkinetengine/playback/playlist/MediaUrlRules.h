#pragma once
// Protocol constants and the local-or-remote rule shared by the play list readers, the HLS
// parser and the demuxer.

#include <QString>
#include <QUrl>

class MediaUrlRules {
public:
    static const QString PROTOCOL_POSTFIX;  // "://"
    static const QString FILE_PROTOCOL;     // "file://"
    static const QString DTV_PROTOCOL;      // "dtv://"

    // A name is local when it has no "://", or begins with "file://" or "dtv://".
    static bool isLocal(const QString& name);
    static bool isRemote(const QString& name) { return !isLocal(name); }

    // One of "cue m3u m3u8 pls asx wvx wax wmx wpl b4s", any letter case.
    static bool isValidPlayListExt(const QString& suffix);

    // A URL that the demuxer opens over the network: a scheme containing "rtmp", "rtsp",
    // "mms" or "http", or one of "tcp", "udp", "srt". Local paths and "file" are not.
    static bool isNetworkUrl(const QUrl& url);

    // An entry of a play list that was fetched from baseUrl: resolved against it (relative
    // entries included) and accepted only when the result is a network URL. Returns an empty
    // string for anything that would open a local file.
    static QString resolveRemoteEntry(const QString& baseUrl, const QString& entry);
};
