/*
 * Turns the feed's JSON into the record's fields in one pass; nothing is assigned until the text
 * has proved to be an object, so a failed read keeps the earlier values.
 */
#include "libupdater/feed/Appcast.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

const QString kLanguage = QStringLiteral("en");

} // namespace

bool Appcast::read(QIODevice* device)
{
    if (!device)
        return false;
    const QByteArray bytes = device->readAll();
    const int end = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject feed = document.object();
    // Values that are not strings (objects, arrays, numbers) read as empty.
    const auto value = [&feed](const char* key) { return feed.value(QLatin1String(key)).toString(); };
    const QString description = value("descriptions");
    // Description, notes URL and file name are overwritten only by non-empty text, so a second
    // read may leave older ones in place; signature, download URL and version are replaced even by
    // an empty string.
    if (!description.isEmpty())
        m_descriptions[kLanguage] = description;
    const QString notes = value("releaseNotesUrls");
    if (!notes.isEmpty())
        m_releaseNotesUrls[kLanguage] = notes;
    m_signature = value("signature");
    m_downloadUrl = value("downloadUrl");
    const QString fileName = value("fileName");
    if (!fileName.isEmpty())
        m_fileName = fileName;
    m_version = value("version");
    return true;
}
