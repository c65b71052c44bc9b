#pragma once
// Readers of a session description text that a call needs for its media branches: the first
// video format of an offer or answer that the bridge can send (in the description's order),
// the Opus payload type, and the media ids of the m-lines (for candidates). Pure functions.

#include <QString>
#include <QStringList>

struct SdpVideoFormat {
    QString codec; // "VP8", "VP9", "H264" or empty when none fits
    int payloadType = -1;
    QString profileLevelId; // H.264 only
};

namespace SdpCodecs {

// The first format of the first video m-line that is VP8, VP9 (profile 0) or H.264 with
// packetization-mode 1 and a constrained baseline or main profile.
SdpVideoFormat firstSendableVideo(const QString& sdp);
// The payload type of Opus in the audio m-line, or -1.
int opusPayloadType(const QString& sdp);
// The "a=mid:" value of each m-line, in order (empty where none).
QStringList mediaIds(const QString& sdp);

} // namespace SdpCodecs
