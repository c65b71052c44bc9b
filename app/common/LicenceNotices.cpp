#include "app/common/LicenceNotices.h"

#include <QFile>

const QString LicenceNotices::systemCommonLicences = QStringLiteral("/usr/share/common-licenses");
const QString LicenceNotices::systemDocs = QStringLiteral("/usr/share/doc");

namespace {

// A file's text without its closing line breaks; a null text when it cannot be read.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return QString();
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

LicenceNotices::LicenceNotices(const QString& commonLicencesFolder, const QString& docFolder)
    : commonLicences(commonLicencesFolder), docs(docFolder)
{
}

const QVector<LicenceNotices::Library>& LicenceNotices::libraries()
{
    // Debian builds its FFmpeg libraries with GPL parts, so they come under the GPL as well as
    // the LGPL; Qt's LGPL 3 text adds its permissions to the GPL 3, which is therefore shown too.
    static const QVector<Library> list = {
        {QStringLiteral("FFmpeg"), QStringLiteral("libavcodec59"), {QStringLiteral("LGPL-2.1"), QStringLiteral("GPL-2")}},
        {QStringLiteral("SDL"), QStringLiteral("libsdl2-2.0-0"), {QStringLiteral("LGPL-2.1")}},
        {QStringLiteral("OpenSSL"), QStringLiteral("libssl3"), {QStringLiteral("Apache-2.0")}},
        {QStringLiteral("Qt " QT_VERSION_STR), QStringLiteral("libqt5core5a"), {QStringLiteral("LGPL-3"), QStringLiteral("GPL-3")}},
        {QStringLiteral("OpenH264"), QStringLiteral("libopenh264-7"), {}},
    };
    return list;
}

QStringList LicenceNotices::files(const Library& library) const
{
    QStringList paths{docs + QLatin1Char('/') + library.package + QStringLiteral("/copyright")};
    for (const QString& licence : library.licences)
        paths << commonLicences + QLatin1Char('/') + licence;
    return paths;
}

QString LicenceNotices::missingLine(const QString& path)
{
    return QStringLiteral("MISSING: %1 cannot be read, so this licence text is not shown.").arg(path);
}

QString LicenceNotices::text() const
{
    QStringList sections;
    for (const Library& library : libraries()) {
        QStringList texts;
        for (const QString& path : files(library)) {
            const QString content = readText(path);
            texts << (content.isNull() ? missingLine(path) : QStringLiteral("[%1]\n").arg(path) + content);
        }
        sections << library.name + QLatin1Char('\n') + texts.join(QStringLiteral("\n\n"));
    }
    return sections.join(QStringLiteral("\n\n"));
}

const QString& LicenceNotices::installedText()
{
    static const QString text = LicenceNotices().text();
    return text;
}
