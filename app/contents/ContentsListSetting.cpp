/*
 * Keeps lists of paths as entries of one QSettings map. The editing functions take a copy of a
 * list with files(), change the copy and hand it to store() only when it really differs.
 */
#include "app/contents/ContentsListSetting.h"

#include <QSettings>
#include <QVariantMap>

namespace ContentsListSetting {

namespace {
const char* const kSetting = "ContentsList";
} // namespace

QStringList files(const QString& key)
{
    return QSettings().value(QLatin1String(kSetting)).toMap().value(key).toStringList();
}

void store(const QString& key, const QStringList& paths)
{
    QSettings settings;
    QVariantMap map = settings.value(QLatin1String(kSetting)).toMap();
    // insert() replaces the whole list under key, so a caller passes the complete list, not just
    // the additions.
    map.insert(key, paths);
    settings.setValue(QLatin1String(kSetting), map);
    settings.sync();
}

void keep(const QString& key, const QString& path)
{
    QStringList kept = files(key);
    if (kept.contains(path))
        return;
    kept << path;
    store(key, kept);
}

void refuse(const QString& key, const QString& path, const QString& why, ProgramWindow::FileAttempt attempt,
            ProgramWindow::FilePick pick)
{
    if (ProgramWindow* window = ProgramWindow::instance())
        window->reportFileRefused(path, why, attempt, pick);
    QStringList kept = files(key);
    // removeAll() also takes out duplicates; a count of zero means nothing changed and saves the
    // write.
    if (kept.removeAll(path) > 0)
        store(key, kept);
}

} // namespace ContentsListSetting
