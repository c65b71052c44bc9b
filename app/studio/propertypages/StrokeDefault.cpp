#include "app/studio/propertypages/StrokeDefault.h"

#include "libkinetstudio/values/CanvasSize.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using KStudio::StrokeStyle;

namespace {

const QString kStrokeSetting = QStringLiteral("ks.stroke.color");

bool canvasSized()
{
    const QSize canvas = KStudio::CanvasSize::shared();
    return canvas.width() > 0 && canvas.height() > 0;
}

StrokeStyle fromVariant(const QVariant& stored)
{
    if (stored.canConvert<StrokeStyle>())
        return stored.value<StrokeStyle>();
    return StrokeStyle(0);
}

} // namespace

namespace StrokeDefault {

StrokeStyle load()
{
    QSettings settings;
    const QVariant cached = settings.value(kStrokeSetting);
    // On Linux the native settings format is the INI file format.
    const bool file = settings.format() == QSettings::NativeFormat || settings.format() == QSettings::IniFormat;
    if (!cached.isValid() || !canvasSized() || !file)
        return fromVariant(cached);
    // Every settings object of a file shares the values Qt parsed at its first opening: a copy of
    // the file is parsed now, at the canvas width the stored width is relative to.
    settings.sync();
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("settings.conf"));
    if (!folder.isValid() || !QFile::copy(settings.fileName(), copy))
        return fromVariant(cached);
    return fromVariant(QSettings(copy, QSettings::IniFormat).value(kStrokeSetting));
}

void store(const StrokeStyle& stroke)
{
    if (!canvasSized())
        return;
    QSettings settings;
    settings.setValue(kStrokeSetting, QVariant::fromValue(stroke));
    settings.sync();
}

} // namespace StrokeDefault
