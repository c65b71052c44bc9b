/*
 * Reads and writes a JSON object as a whole file; a failed write leaves the previous file in place
 * and gives the reason in error.
 */
#include "app/common/JsonFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

QJsonObject readJsonObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Unparsable text or a top level that is not an object also gives an empty object, so callers
    // cannot tell these from a missing file.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeJsonObject(const QString& path, const QJsonObject& top, const char* kind, QString& error)
{
    error.clear();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QCoreApplication::translate("JsonFile", "The folder %1 cannot be made.")
                    .arg(QDir::toNativeSeparators(folder));
        qWarning() << "Couldn't open save file." << path << error;
        return false;
    }
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
    // QSaveFile writes to a temporary file, and the target is replaced only by commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        qWarning() << "Couldn't open save file." << path << error;
        return false;
    }
    // A short write skips commit() altogether.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        const QByteArray what = QByteArray("Couldn't write the ") + kind + " file";
        qWarning() << what.constData() << path << error;
        return false;
    }
    return true;
}
