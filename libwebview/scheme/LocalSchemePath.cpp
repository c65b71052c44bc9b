/*
 * Turns a percent-encoded request path into a file below a root folder, and a path into a MIME
 * type. decode() has to run before resolve(), which does no unescaping of its own. mimeType() goes
 * by the name alone, through extension(), and never opens the file.
 */
#include "libwebview/scheme/LocalSchemePath.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace LocalSchemePath {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString decode(const QByteArray& encodedPath)
{
    QByteArray out;
    out.reserve(encodedPath.size());
    for (int i = 0; i < encodedPath.size(); ++i) {
        const char c = encodedPath[i];
        // Both digits must lie inside the text: in "/end%2" the % is at index 4 and 4 + 2 is not
        // below the size 6, so it is copied as it stands.
        if (c == '%' && i + 2 < encodedPath.size()) {
            const int high = hexValue(encodedPath[i + 1]);
            const int low = hexValue(encodedPath[i + 2]);
            if (high >= 0 && low >= 0) {
                const char decoded = char(high * 16 + low);
                if (decoded != '/') {
                    out += decoded;
                    i += 2;
                    continue;
                }
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

QString resolve(const QString& root, const QString& path)
{
    const QString base = QFileInfo(root).canonicalFilePath();
    if (base.isEmpty() || path.isEmpty() || path.contains(QChar(0)))
        return QString();
    const QString inside = QDir::cleanPath(QStringLiteral("/") + path);
    if (inside.contains(QStringLiteral("/../")) || inside.endsWith(QStringLiteral("/..")))
        return QString();
    const QFileInfo file(base + inside);
    const QString real = file.canonicalFilePath(); // follows links; empty when missing
    // The added slash keeps a sibling folder "served2" from passing for "served". The canonical
    // path is compared, so a link is judged by its target.
    if (real.isEmpty() || !real.startsWith(base + '/') || !QFileInfo(real).isFile())
        return QString();
    return real;
}

QString extension(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    QString ext = dot < 0 ? path : path.mid(dot + 1);
    // Compared before lower-casing, so "WOFF2" is not caught here and comes out as "woff2".
    if (ext == QLatin1String("woff2"))
        ext = QStringLiteral("woff");
    return ext.toLower();
}

QString mimeType(const QString& path)
{
    const QString ext = extension(path);
    if (ext.isEmpty() || ext.contains('/'))
        return QString();
    static const QMimeDatabase db;
    // An unknown extension gives an empty list here, not a general default type.
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("file.") + ext);
    return types.isEmpty() ? QString() : types.first().name();
}

} // namespace LocalSchemePath
