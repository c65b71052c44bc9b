/*
 * Decides by a version stamp whether the stored processing settings are to be replaced, writes the
 * defaults, and copies the stored values into a project's record. The stamp written by
 * writeDefaults() is what needsDefaults() judges later. read() has a fallback for each key, so it
 * also works on an empty store.
 */
#include "app/project/ProcessingSettings.h"

#include "app/common/Identity.h"
#include "libupdater/version/VersionComparator.h"

#include <QSettings>

namespace ProcessingSettings {

bool needsDefaults(const QSettings& settings)
{
    const QVariant stored = settings.value(QStringLiteral("version"));
    if (stored.isNull())
        return true;
    const QString version = stored.toString();
    // The major number is tested first: 2.9 needs defaults at once, 3.0.0.9719 through the
    // comparison, while 3.0.0.9720 compares equal and keeps its settings.
    return VersionComparator::majorNumber(version) < 3 ||
           VersionComparator::comparator(QStringLiteral("3.0.0.9720"), version) > 0;
}

void writeDefaults(QSettings& settings)
{
    settings.setValue(QStringLiteral("enableEffect"), 1);
    settings.setValue(QStringLiteral("multiSamples"), 0);
    settings.setValue(QStringLiteral("enableVsync"), 1);
    settings.setValue(QStringLiteral("deinterlaceUsage"), 0);
    settings.setValue(QStringLiteral("outputVideoQueueSize"), QStringLiteral("10"));
    settings.setValue(QStringLiteral("downloadUsage"), 1);
    settings.setValue(QStringLiteral("uploadUsage"), 0);
    settings.setValue(QStringLiteral("decoderUsage"), 0);
    settings.setValue(QStringLiteral("encoderUsage"), 0);
    settings.setValue(QStringLiteral("backgroundColor"), 0);
    settings.setValue(QStringLiteral("version"), Identity::version());
    settings.sync();
}

void read(const QSettings& settings, ProjectModel::Processing& p)
{
    // Reduces the stored value to exactly 1 or 0, so a stored 2 becomes 1.
    p.enableEffect = settings.value(QStringLiteral("enableEffect"), 1).toBool() ? 1 : 0;
    p.multiSamples = qBound(0, settings.value(QStringLiteral("multiSamples"), 0).toInt(), 4);
    p.enableVsync = settings.value(QStringLiteral("enableVsync"), 1).toInt();
    p.deinterlaceUsage = settings.value(QStringLiteral("deinterlaceUsage"), 0).toInt();
    // Text that is no number converts to 0 and is then raised to 3; 25 is lowered to 10.
    p.outputVideoQueueSize = qBound(3, settings.value(QStringLiteral("outputVideoQueueSize"), QStringLiteral("10")).toInt(), 10);
    p.downloadUsage = settings.value(QStringLiteral("downloadUsage"), 1).toInt();
    p.uploadUsage = settings.value(QStringLiteral("uploadUsage"), 0).toInt();
    p.decoderUsage = settings.value(QStringLiteral("decoderUsage"), 0).toInt();
    p.encoderUsage = settings.value(QStringLiteral("encoderUsage"), 0).toInt();
}

} // namespace ProcessingSettings
