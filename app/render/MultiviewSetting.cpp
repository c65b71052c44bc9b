/*
 * Converts multiview options between the project's JSON and a MultiviewSetting. read() and write()
 * both find a layout's entry through key(), so what one stores the other finds again. Sources are
 * stored as slot names and become type and index pairs only on reading.
 */
#include "app/render/MultiviewSetting.h"

#include "app/control/ModelManager.h"

#include <QJsonValue>

MultiviewSetting MultiviewSetting::defaults(int layout)
{
    MultiviewSetting setting;
    setting.layout = layout;
    return setting;
}

QString MultiviewSetting::key(int layout) { return QStringLiteral("MULTIVIEW %1").arg(layout); }

void MultiviewSetting::read(const QJsonObject& multiview, MultiviewSetting* setting)
{
    if (!setting || multiview.isEmpty())
        return;
    const QJsonObject entry = multiview.value(key(setting->layout)).toObject();
    if (entry.isEmpty())
        return;
    // A key that is missing or of another JSON type gives the default named here, not the value
    // setting held before.
    setting->layoutPosition = entry.value(QStringLiteral("LayoutPosition")).toInt(0);
    setting->borderStyle = entry.value(QStringLiteral("BorderStyle")).toInt(Thick);
    setting->textPosition = entry.value(QStringLiteral("TextPosition")).toInt(4);
    setting->enableMouse = entry.value(QStringLiteral("EnableMouse")).toBool(false);
    setting->enableVolumeMeter = entry.value(QStringLiteral("EnableVolumeMeter")).toBool(true);
    setting->enableText = entry.value(QStringLiteral("EnableText")).toBool(true);
    const QJsonObject sources = entry.value(QStringLiteral("Sources")).toObject();
    if (sources.isEmpty() || setting->layout <= 0)
        return;
    // Names are appended, so the caller passes a setting whose list is still empty. With names at
    // "0" and "2" only, the source of "2" becomes element 1.
    for (int i = 0; i < setting->layout; ++i) {
        const QJsonValue value = sources.value(QString::number(i));
        const QString name = value.toString();
        if (!value.isString() || name.isEmpty())
            continue;
        int type = ModelManager::layoutTypeFromString(name);
        if (type < 0)
            type = -1;
        QMap<int, int> source;
        source.insert(type, ModelManager::layoutIndexFromString(name));
        setting->sources.append(source);
    }
}

// Works on its own copy of the object, so the caller has to store the returned one.
QJsonObject MultiviewSetting::write(QJsonObject multiview, const MultiviewSetting& setting, const QStringList& tileNames)
{
    QJsonObject entry = multiview.value(key(setting.layout)).toObject();
    entry.insert(QStringLiteral("LayoutPosition"), setting.layoutPosition);
    entry.insert(QStringLiteral("BorderStyle"), setting.borderStyle);
    entry.insert(QStringLiteral("TextPosition"), setting.textPosition);
    entry.insert(QStringLiteral("EnableMouse"), setting.enableMouse);
    entry.insert(QStringLiteral("EnableVolumeMeter"), setting.enableVolumeMeter);
    entry.insert(QStringLiteral("EnableText"), setting.enableText);
    // Built from nothing, so names of tiles beyond tileNames do not linger from an earlier write.
    QJsonObject sources;
    for (int i = 0; i < tileNames.size(); ++i)
        sources.insert(QString::number(i), tileNames.at(i));
    entry.insert(QStringLiteral("Sources"), sources);
    multiview.insert(key(setting.layout), entry);
    return multiview;
}
