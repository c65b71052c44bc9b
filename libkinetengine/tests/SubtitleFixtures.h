/*
 * encodeText() turns text into the bytes of a file, with a byte-order mark where the encoding asks
 * for one, and writeFixture() puts them on disk unchanged.
 */
#pragma once
// Small subtitle fixture files written by the tests, in the encodings a file may carry.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>

namespace tqtest {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LeBom };

inline QByteArray encodeText(const QString& text, TextEncoding encoding, bool crlf)
{
    QString body = text;
    // Expects bare \n in the text: an existing \r\n would become \r\r\n.
    if (crlf)
        body.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    switch (encoding) {
    case TextEncoding::Utf8: return body.toUtf8();
    case TextEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + body.toUtf8();
    case TextEncoding::Utf16LeBom: {
        QByteArray out("\xFF\xFE");
        for (const QChar c : body) {
            // Low byte first: U+00E9 gives E9 00.
            out += char(c.unicode() & 0xff);
            out += char(c.unicode() >> 8);
        }
        return out;
    }
    }
    return QByteArray();
}

inline bool writeFixture(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, or the -1 of an error, gives false.
    return file.write(bytes) == bytes.size();
}

} // namespace tqtest
