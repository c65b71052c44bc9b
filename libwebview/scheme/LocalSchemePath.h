#pragma once
// How a request of the local scheme names a file: the URL's path decoded (every escape except
// the path separator %2F, which stays as the three characters), resolved below the served
// folder and refused when it leads out of it (".." or a link pointing outside), and its MIME
// type by extension: the text after the path's last dot (the whole path when there is none),
// "woff2" (as written) read as "woff", lower-cased. Pure; any thread.

#include <QByteArray>
#include <QString>

namespace LocalSchemePath {

// The decoded path of a percent-encoded URL path, as UTF-8 text.
QString decode(const QByteArray& encodedPath);
// The file below root that path names (both canonical); empty when the file does not exist or
// lies outside root.
QString resolve(const QString& root, const QString& path);
// The extension rule above.
QString extension(const QString& path);
// The MIME type of the extension; empty when it is unknown.
QString mimeType(const QString& path);

} // namespace LocalSchemePath
