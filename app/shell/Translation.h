#pragma once
// Chooses the user-interface translation at start-up: the stored "locale" (a language's native
// name) selects a file of the translation folder; when it is empty, the system language does
// and its name is stored. Returns the installed translator (parent: the application), or null
// when no file matches.
//
// languageInUse() names the language that choice gives: the native name of the matching
// translation, or "English" (the untranslated texts) when no file matches.

#include <QString>

class QCoreApplication;
class QSettings;
class QTranslator;

namespace Translation {
QTranslator* install(QCoreApplication* application, QSettings& settings,
                     const QString& folder = QStringLiteral(":/resources/locales"));
QString languageInUse(const QSettings& settings, const QString& folder = QStringLiteral(":/resources/locales"));
}
