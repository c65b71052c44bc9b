#include "app/shell/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

QTranslator* Translation::install(QCoreApplication* application, QSettings& settings, const QString& folder)
{
    const QString stored = settings.value(QStringLiteral("locale")).toString();
    const QString system = QLocale::system().nativeLanguageName();
    for (const QFileInfo& entry : QDir(folder).entryInfoList()) {
        const QString name = QLocale(entry.baseName()).nativeLanguageName();
        const bool match = stored.isEmpty() ? system == name : stored == name;
        if (!match)
            continue;
        auto* translator = new QTranslator(application);
        translator->load(entry.absoluteFilePath());
        QCoreApplication::installTranslator(translator);
        if (stored.isEmpty()) {
            settings.setValue(QStringLiteral("locale"), name);
            settings.sync();
        }
        return translator;
    }
    return nullptr;
}
