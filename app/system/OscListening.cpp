/*
 * Keeps the listening address in the program settings and passes it on to the scrolling-text
 * objects. Text is checked both on its way into the settings and on its way out, so a value
 * changed elsewhere cannot get past configured().
 */
#include "app/system/OscListening.h"

#include "libkinetstudio/media/ScrollTextEditor.h"

#include <QHostAddress>
#include <QSettings>

namespace OscListening {

const char* const kSettingKey = "oscListenAddress";

namespace {

QString checked(const QString& text)
{
    const QString trimmed = text.trimmed();
    QHostAddress address;
    if (trimmed.isEmpty() || !address.setAddress(trimmed))
        return QString();
    return address.toString();
}

} // namespace

QString configured()
{
    return checked(QSettings().value(QString::fromLatin1(kSettingKey)).toString());
}

void store(const QString& text)
{
    QSettings settings;
    const QString address = checked(text);
    if (address.isEmpty())
        settings.remove(QString::fromLatin1(kSettingKey));
    else
        settings.setValue(QString::fromLatin1(kSettingKey), address);
    apply();
}

void apply()
{
    // Read, changed and written back, so that the other network fields keep their values.
    KStudio::ScrollTextEditor::OscNetwork network = KStudio::ScrollTextEditor::oscNetwork();
    network.bindAddress = configured();
    KStudio::ScrollTextEditor::setOscNetwork(network);
}

QString sendAddress()
{
    const QString address = configured();
    const QHostAddress host(address);
    if (address.isEmpty() || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6 || host == QHostAddress::Any)
        return QStringLiteral("127.0.0.1");
    return address;
}

} // namespace OscListening
