/*
 * Both public functions pass the stored "locale" through chosenFile, so the language reported and
 * the one loaded follow the same match. Only install changes the settings.
 */
#include "app/shell/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {
// The translation file the stored choice (or, when none is stored, the system language) selects.
QFileInfo chosenFile(const QString& stored, const QString& folder, QString* name)
{
    const QString system = QLocale::system().nativeLanguageName();
    // The first match in the folder's listing order wins.
    for (const QFileInfo& entry : QDir(folder).entryInfoList()) {
        *name = QLocale(entry.baseName()).nativeLanguageName();
        // Native names are compared exactly: a file with the base name "de" becomes "Deutsch" and
        // matches a stored "Deutsch", not "German" or "de".
        if (stored.isEmpty() ? system == *name : stored == *name)
            return entry;
    }
    // Drops the name of the last file tried, because callers take an empty name to mean that
    // nothing matched.
    name->clear();
    return QFileInfo();
}
} // namespace

QString Translation::languageInUse(const QSettings& settings, const QString& folder)
{
    QString name;
    chosenFile(settings.value(QStringLiteral("locale")).toString(), folder, &name);
    return name.isEmpty() ? QStringLiteral("English") : name;
}

QTranslator* Translation::install(QCoreApplication* application, QSettings& settings, const QString& folder)
{
    const QString stored = settings.value(QStringLiteral("locale")).toString();
    QString name;
    const QFileInfo entry = chosenFile(stored, folder, &name);
    if (!name.isEmpty()) {
        auto* translator = new QTranslator(application);
        translator->load(entry.absoluteFilePath());
        QCoreApplication::installTranslator(translator);
        // Only a choice made from the system language is written back; a stored one is left as it
        // is.
        if (stored.isEmpty()) {
            settings.setValue(QStringLiteral("locale"), name);
            settings.sync();
        }
        return translator;
    }
    return nullptr;
}
