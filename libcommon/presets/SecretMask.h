#pragma once
// Masks secrets before a text reaches a log line, a statistics overlay or any other display:
// the user-info of URLs ("user:pass@"), stream keys (the path after the application of an
// RTMP address, and the preset's key wherever it appears), and the values of query items
// that carry credentials (key, passphrase, password, token, streamid ...). The stored
// records keep their values; only what is shown is masked.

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

// Free text: every URL in it masked as url() does, then every non-empty text of secrets.
QString text(const QString& message, const QStringList& secrets = QStringList());

// The secrets a codec preset holds (stream key and password, where set).
QStringList secretsOf(const CodecPreset& preset);

// The preset's stream address ("<url>/<key>") as it may be shown.
QString streamAddress(const CodecPreset& preset);

} // namespace SecretMask
