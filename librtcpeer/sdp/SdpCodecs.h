#pragma once
// Readers of a session description text that a call needs for its media branches: the first
// video format of an offer or answer that the bridge can send (in the description's order),
// the formats the bridge offers and the one an answer picks of them, the Opus payload type,
// and the media ids of the m-lines (for candidates). Pure functions.

#include <QString>
#include <QStringList>
#include <QVector>

struct SdpVideoFormat {
    QString codec; // "VP8", "VP9", "H264" or empty when none fits
    int payloadType = -1;
    QString profileLevelId; // H.264 only
    QString profileId;      // VP9 only
};

namespace SdpCodecs {

// The first format of the first video m-line that is VP8, VP9 (profile 0) or H.264 with
// packetization-mode 1 and a constrained baseline or main profile.
SdpVideoFormat firstSendableVideo(const QString& sdp);
// The video formats an offer of the bridge carries, in the order of preference: VP8, VP9
// profile 0, H.264 baseline and constrained baseline (level 4.2, packetization-mode 1).
// Formats our encoders cannot send are left out: VP9 profile 2 (they take 8-bit pictures
// only) and H.264 packetization-mode 0 (every NAL unit in one packet, which the RTP payloader
// cannot promise for pictures larger than a packet).
QVector<SdpVideoFormat> offeredVideoFormats();
// The format of `offered` that an answer picked: the first payload type of its first video
// m-line that is one of ours; an empty codec when none is.
SdpVideoFormat answeredVideoFormat(const QString& answerSdp, const QVector<SdpVideoFormat>& offered);

// The payload type of Opus in the audio m-line, or -1.
int opusPayloadType(const QString& sdp);
// The "a=mid:" value of each m-line, in order (empty where none).
QStringList mediaIds(const QString& sdp);

} // namespace SdpCodecs
