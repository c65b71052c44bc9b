#pragma once
// The update feed: one JSON object naming the newest version, where its package lies, under
// which name it is stored, its signature, and one release-notes text and URL (kept under the
// language "en"). A plain value, copied freely.

#include <QMap>
#include <QString>

class QIODevice;

class Appcast {
public:
    Appcast() = default;

    // Parses the feed from everything the device still holds (up to a first zero byte); true
    // when it is a JSON object, whose string values then fill the record (missing keys and
    // values that are not strings read as empty). False leaves the record unchanged.
    bool read(QIODevice* device);

    QMap<QString, QString> descriptions() const { return m_descriptions; }
    QMap<QString, QString> releaseNotesUrls() const { return m_releaseNotesUrls; }
    QString signature() const { return m_signature; }
    QString downloadUrl() const { return m_downloadUrl; }
    // Empty when the feed names none: the last part of the download URL is used then.
    QString fileName() const { return m_fileName; }
    QString version() const { return m_version; }

private:
    QMap<QString, QString> m_descriptions;
    QMap<QString, QString> m_releaseNotesUrls;
    QString m_signature;
    QString m_downloadUrl;
    QString m_fileName;
    QString m_version;
};
