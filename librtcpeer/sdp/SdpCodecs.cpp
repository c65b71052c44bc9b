/*
 * Reads session descriptions by cutting the text into its m-line sections and looking attributes
 * up inside one section at a time. The public functions start from sections(); those that choose a
 * format then map payload types to names through the rtpmap lines and walk the payload types in
 * m-line order, so the peer's order decides. The offer table and the answer reader belong
 * together: an answer is matched to the table by payload type and codec name. Nothing is kept
 * between calls.
 */
#include "librtcpeer/sdp/SdpCodecs.h"

#include <QMap>
#include <QRegularExpression>
#include <QVector>

namespace SdpCodecs {
namespace {

// One m-line and the lines below it up to the next m-line. The m-line itself is not among the
// lines, only its media name and payload types are kept.
struct Section {
    QString media;
    QStringList payloads;
    QStringList lines;
};

// Lines before the first m-line belong to the whole session and are dropped. From "m=video 9
// UDP/TLS/RTP/SAVPF 96 98" come the media "video" and the payloads 96 and 98: the port and the
// protocol are skipped. A cut-off m-line gives empty values, not an error.
QVector<Section> sections(const QString& sdp)
{
    QVector<Section> out;
    const QStringList lines = sdp.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("m="))) {
            Section s;
            const QStringList parts = line.mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            s.media = parts.value(0);
            s.payloads = parts.mid(3);
            out.append(s);
        } else if (!out.isEmpty()) {
            out.last().lines.append(line);
        }
    }
    return out;
}

// "a=rtpmap:96 VP8/90000" becomes the key "96" with the value "VP8/90000". A line without a
// payload type or without a space after it is skipped, and a repeated payload type keeps its last
// line.
QMap<QString, QString> attributeByPt(const Section& s, const QString& prefix)
{
    QMap<QString, QString> map;
    for (const QString& line : s.lines) {
        if (!line.startsWith(prefix))
            continue;
        const QString rest = line.mid(prefix.size());
        const int space = rest.indexOf(QLatin1Char(' '));
        if (space > 0)
            map.insert(rest.left(space), rest.mid(space + 1));
    }
    return map;
}

// An absent key and a key with an empty value both give an empty string, so callers can't tell
// them apart. Spaces around the key and the value are removed, as parameters are often written
// with "; " between them.
QString fmtpValue(const QString& fmtp, const QString& key)
{
    for (const QString& part : fmtp.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

SdpVideoFormat firstSendableVideo(const QString& sdp)
{
    for (const Section& s : sections(sdp)) {
        if (s.media != QLatin1String("video"))
            continue;
        const QMap<QString, QString> rtpmap = attributeByPt(s, QStringLiteral("a=rtpmap:"));
        const QMap<QString, QString> fmtp = attributeByPt(s, QStringLiteral("a=fmtp:"));
        // A format that doesn't fit is passed over and the next payload type tried: with VP9
        // profile 2 on 100 and H.264 "42e01f" on 102, the result is 102.
        for (const QString& pt : s.payloads) {
            const QString name = rtpmap.value(pt).section(QLatin1Char('/'), 0, 0).toUpper();
            const QString params = fmtp.value(pt);
            SdpVideoFormat f;
            f.payloadType = pt.toInt();
            if (name == QLatin1String("VP8")) {
                f.codec = name;
                return f;
            }
            if (name == QLatin1String("VP9")) {
                const QString profile = fmtpValue(params, QStringLiteral("profile-id"));
                // VP9 without a profile-id counts as profile 0.
                if (profile.isEmpty() || profile == QLatin1String("0")) {
                    f.codec = name;
                    return f;
                }
            }
            if (name == QLatin1String("H264")) {
                const QString plid = fmtpValue(params, QStringLiteral("profile-level-id")).toLower();
                const QString mode = fmtpValue(params, QStringLiteral("packetization-mode"));
                const bool modeOk = mode.isEmpty() || mode == QLatin1String("0") || mode == QLatin1String("1");
                // Compared in lower case by prefix, so the level digits don't matter: "42E01F"
                // fits, "42001f" (baseline without the constraint flags) doesn't, and neither does
                // a missing profile-level-id.
                const bool profileOk = plid.startsWith(QLatin1String("42e0")) || plid.startsWith(QLatin1String("42c0"))
                                       || plid.startsWith(QLatin1String("4d"));
                if (modeOk && profileOk) {
                    f.codec = name;
                    f.profileLevelId = plid;
                    // An absent mode is mode 0, so only an explicit "1" allows the sender to
                    // fragment.
                    f.packetization = mode == QLatin1String("1") ? H264Packetization::NonInterleaved
                                                                 : H264Packetization::SingleNalUnit;
                    return f;
                }
            }
        }
        break; // only the first video m-line carries our track
    }
    return SdpVideoFormat();
}

// The payload types must stay different from each other, since answeredVideoFormat finds the
// chosen entry by them. H.264 has one entry for each pair of profile and packetization mode
// because a payload type stands for one set of parameters.
QVector<SdpVideoFormat> offeredVideoFormats()
{
    auto format = [](const char* codec, int pt, const char* profileLevelId, const char* profileId,
                     H264Packetization packetization = H264Packetization::NonInterleaved) {
        SdpVideoFormat f;
        f.codec = QLatin1String(codec);
        f.payloadType = pt;
        f.profileLevelId = QLatin1String(profileLevelId);
        f.profileId = QLatin1String(profileId);
        f.packetization = packetization;
        return f;
    };
    return {format("VP8", 96, "", ""),
            format("VP9", 98, "", "0"),
            format("H264", 102, "42002a", ""),
            format("H264", 104, "42002a", "", H264Packetization::SingleNalUnit),
            format("H264", 106, "42e02a", ""),
            format("H264", 108, "42e02a", "", H264Packetization::SingleNalUnit)};
}

// Returns our own entry, not what the answer's fmtp line says: an answer that lists 108 first
// gives the constrained baseline entry in mode 0. The name must match too, so a payload type that
// the answer maps to another codec, or has no rtpmap line for, is skipped. Names are upper-cased
// here, so the offered codec names must be upper case.
SdpVideoFormat answeredVideoFormat(const QString& answerSdp, const QVector<SdpVideoFormat>& offered)
{
    for (const Section& s : sections(answerSdp)) {
        if (s.media != QLatin1String("video"))
            continue;
        const QMap<QString, QString> rtpmap = attributeByPt(s, QStringLiteral("a=rtpmap:"));
        for (const QString& pt : s.payloads) {
            const QString name = rtpmap.value(pt).section(QLatin1Char('/'), 0, 0).toUpper();
            for (const SdpVideoFormat& f : offered) {
                if (f.payloadType == pt.toInt() && f.codec == name)
                    return f;
            }
        }
        break; // only the first video m-line carries our track
    }
    return SdpVideoFormat();
}

// "a=rtpmap:111 opus/48000/2" gives 111 if 111 is also listed in the m-line. Only the first audio
// section is searched.
int opusPayloadType(const QString& sdp)
{
    for (const Section& s : sections(sdp)) {
        if (s.media != QLatin1String("audio"))
            continue;
        const QMap<QString, QString> rtpmap = attributeByPt(s, QStringLiteral("a=rtpmap:"));
        for (const QString& pt : s.payloads) {
            if (rtpmap.value(pt).section(QLatin1Char('/'), 0, 0).compare(QLatin1String("opus"), Qt::CaseInsensitive)
                == 0)
                return pt.toInt();
        }
        break;
    }
    return -1;
}

// An m-line without an id still adds an empty entry, so that a position in the list stays equal to
// the m-line's index.
QStringList mediaIds(const QString& sdp)
{
    QStringList ids;
    for (const Section& s : sections(sdp)) {
        QString mid;
        for (const QString& line : s.lines) {
            if (line.startsWith(QLatin1String("a=mid:"))) {
                mid = line.mid(6).trimmed();
                break;
            }
        }
        ids.append(mid);
    }
    return ids;
}

} // namespace SdpCodecs
