/*
 * Loads a project file through a chain of checks, from the path over the text to the JSON content,
 * each failure ending the read with its own reason. The caller's document is filled only after the
 * last check has passed.
 */
#include "app/project/ProjectFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("ProjectFile", text);
}

bool fail(QString* reason, const QString& text)
{
    // The reason is optional; the constant false lets read() report and return in one statement.
    if (reason)
        *reason = text;
    return false;
}
} // namespace

bool ProjectFile::read(const QString& path, QJsonObject& document, QString* reason)
{
    // Cleared first, so a failed read leaves an empty document rather than the caller's old one.
    document = QJsonObject();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(reason, tr("The file does not exist."));
    if (info.isDir())
        return fail(reason, tr("It is a folder, not a project file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, tr("The file cannot be read: %1").arg(file.errorString()));
    const QByteArray text = file.readAll();
    if (text.trimmed().isEmpty())
        return fail(reason, tr("The file is empty."));
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(reason, tr("It is not a project file or it is damaged (%1 at byte %2).").arg(error.errorString()).arg(error.offset));
    // For a top-level array object() yields an empty object, so the lookup is harmless and the
    // test below rejects the file.
    const QJsonObject top = parsed.object();
    const QJsonObject application = top.value(QStringLiteral("APPLICATION")).toObject();
    if (!parsed.isObject() || application.isEmpty())
        return fail(reason, tr("It is not a project file."));
    if (application.value(QStringLiteral("APPNAME")).toString() != QCoreApplication::applicationName())
        return fail(reason, tr("It is a project of another program."));
    document = top;
    return true;
}

QString ProjectFile::openFailureText(const QString& path, const QString& reason)
{
    // Both values go in with one arg() call, so a "%2" inside the path is not taken for a
    // placeholder.
    return tr("The project cannot be opened:\n%1\n%2").arg(QDir::toNativeSeparators(path), reason);
}
