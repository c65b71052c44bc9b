#pragma once
// Masks secrets before a text reaches a log line, a statistics overlay or any other display,
// only where they stand in an address: the user-info of URLs ("user:pass@"), the stream key
// (the path after the application of an RTMP address, and a known key standing as a whole path
// segment or query value of any address), every query value of an address signed or carrying a
// token (an item named like X-Amz-Signature, X-Amz-Credential, hdnts, wmsAuthSign, token ...),
// and SRT's streamid and passphrase. Text outside addresses is left as it is, so a one-letter
// or common-word key never masks unrelated words. The stored records keep their values; only
// what is shown is masked. Free functions, no state.

#include <QString>
#include <QStringList>

class CodecPreset;

namespace SecretMask {

// What every secret is replaced with.
inline QString mask()
{
    return QStringLiteral("****");
}

// One address: "rtmp://user:pass@host/app/key" -> "rtmp://****@host/app/****".
QString url(const QString& address);

// Free text: every URL in it masked as url() does; the known secrets are masked where they
// stand in those URLs (a whole path segment or query value), never elsewhere in the text.
QString text(const QString& message, const QStringList& secrets = QStringList());

// One address with its secrets taken out rather than masked, for addresses that leave the
// machine in files others receive: no user-info, and the query items masking would hide are
// removed (all of a signed query's).
QString strip(const QString& address);

// The secrets a codec preset holds (stream key and password, where set).
QStringList secretsOf(const CodecPreset& preset);

// The preset's stream address ("<url>/<key>") as it may be shown.
QString streamAddress(const CodecPreset& preset);

} // namespace SecretMask
