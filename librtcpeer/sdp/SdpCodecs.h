#pragma once
// Readers of a session description text that a call needs for its media branches: the first
// video format of an offer or answer that the bridge can send (in the description's order),
// the formats the bridge offers and the one an answer picks of them, the Opus payload type,
// and the media ids of the m-lines (for candidates). Pure functions.

#include <QString>
#include <QStringList>
#include <QVector>

// How H.264 travels in RTP (RFC 6184's "packetization-mode"; a format without one is mode 0).
enum class H264Packetization {
    SingleNalUnit = 0,  // every NAL unit whole in one packet, nothing fragmented or aggregated
    NonInterleaved = 1, // large units fragmented (FU-A), small ones may be aggregated (STAP-A)
};

struct SdpVideoFormat {
    QString codec; // "VP8", "VP9", "H264" or empty when none fits
    int payloadType = -1;
    QString profileLevelId; // H.264 only
    QString profileId;      // VP9 only
    H264Packetization packetization = H264Packetization::NonInterleaved; // H.264 only

    // The fmtp value of the packetization, "0" or "1".
    QString packetizationMode() const { return QString::number(int(packetization)); }
};

namespace SdpCodecs {

// The first format of the first video m-line that is VP8, VP9 (profile 0) or H.264 in
// packetization mode 0 or 1 with a constrained baseline or main profile: the peer's order is
// its preference, and it holds.
SdpVideoFormat firstSendableVideo(const QString& sdp);
// The video formats an offer of the bridge carries, in the order of preference: VP8, VP9
// profile 0, then H.264 baseline in packetization mode 1 and 0 and constrained baseline in
// mode 1 and 0 (level 4.2). Mode 0 can be sent because the bridge's H.264 encoder cuts its
// pictures into slices that each fit one packet. VP9 profile 2 is left out: the encoders take
// 8-bit pictures only.
QVector<SdpVideoFormat> offeredVideoFormats();
// The format of `offered` that an answer picked: the first payload type of its first video
// m-line that is one of ours; an empty codec when none is.
SdpVideoFormat answeredVideoFormat(const QString& answerSdp, const QVector<SdpVideoFormat>& offered);

// The payload type of Opus in the audio m-line, or -1.
int opusPayloadType(const QString& sdp);
// The "a=mid:" value of each m-line, in order (empty where none).
QStringList mediaIds(const QString& sdp);

} // namespace SdpCodecs
