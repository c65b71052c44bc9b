/*
 * Works out, as plain text, where the user's data lives: userFolder() finds the base folder and
 * forHome() derives the paths below it. The result of the first is a fitting argument for the
 * second, since it ends with a separator.
 */
#include "app/project/ContentsSettings.h"

#include <QDir>
#include <QStandardPaths>

ContentsSettings ContentsSettings::forHome(const QString& home)
{
    const QString sep = QDir::separator();
    ContentsSettings s;
    // Paths are joined by plain concatenation, so home must already end with a separator:
    // "/docs/App" would give "/docs/AppTemplates/".
    s.homePath = home;
    s.templatesPath = home + "Templates" + sep;
    s.contentsPath = home + "Contents" + sep;
    s.settingsPath = home + "Settings" + sep;
    s.logsPath = home + "Logs" + sep;
    s.demoPath = home + "Demo" + sep;
    s.titlesPath = s.contentsPath + "Titles";
    s.transitionsPath = s.contentsPath + "Transitions";
    s.pipsPath = s.contentsPath + "Pips";
    s.virtualStudiosPath = s.contentsPath + "VirtualStudios";
    s.codecProfilesPath = s.settingsPath + "CodecProfiles";
    s.streamingProfilesPath = s.settingsPath + "StreamingProfiles";
    s.hotkeysPath = s.settingsPath + "Hotkeys";
    s.watchfoldersPath = s.settingsPath + "Watchfolders";
    s.macrosPath = s.settingsPath + "Macros";
    return s;
}

QString ContentsSettings::userFolder(const QString& applicationName)
{
    // locate() finds nothing when the documents folder does not exist yet (common on a fresh
    // Linux account), which would leave a path relative to the working directory.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it cannot determine the location.
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    documents = QDir(documents).absolutePath();
    // Only the documents folder is made here; the application's own folder below it is not.
    QDir().mkpath(documents);
    return documents + QDir::separator() + applicationName + QDir::separator();
}
