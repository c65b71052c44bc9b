/*
 * Both functions keep a stack of open element names. The reader joins the stack with "/" to form a
 * key, while the writer compares it with the next key to decide which elements to close and which
 * to open.
 */
#include "app/shell/XmlSettings.h"

#include <QDebug>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool readXmlFile(QIODevice& device, QMap<QString, QVariant>& map)
{
    QXmlStreamReader xml(&device);
    QStringList path;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root stays out of the path, so its end tag later meets an empty list, hence the
            // check there.
            if (xml.name() != QLatin1String("Settings"))
                path.append(xml.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty())
                path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Skips the line breaks and indentation that auto-formatting puts between elements.
            if (!xml.isWhitespace())
                map.insert(path.join(QLatin1Char('/')), xml.text().toString());
            break;
        default:
            break;
        }
    }
    // Entries read before the error stay in the map.
    if (xml.hasError()) {
        qWarning().noquote() << xml.errorString();
        return false;
    }
    return true;
}

bool writeXmlFile(QIODevice& device, const QMap<QString, QVariant>& map)
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Settings"));
    QStringList open;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char('/'));
        int common = 0;
        // The last part is left out of the comparison, so a key opens at least its own element.
        // With a/b open, key a/c gives common = 1: b is closed, c opened.
        while (common < open.size() && common < parts.size() - 1 && open.at(common) == parts.at(common))
            ++common;
        while (open.size() > common) {
            xml.writeEndElement();
            open.removeLast();
        }
        for (int i = common; i < parts.size(); ++i) {
            xml.writeStartElement(parts.at(i));
            open.append(parts.at(i));
        }
        xml.writeCharacters(it.value().toString());
    }
    while (!open.isEmpty()) {
        xml.writeEndElement();
        open.removeLast();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return true;
}
