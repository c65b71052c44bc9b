#pragma once
// The program's small JSON settings files (hotkeys, MIDI mappings, macros).
// readJsonObject() gives a file's top object: empty when the file is missing, unreadable or not
// a JSON object. writeJsonObject() makes the file's folder, then replaces the file as a whole
// (a failed write keeps the old file); on failure it puts the reason in error, logs it with
// the file's kind ("hotkey", "midi", "macro") and returns false.
//
// Thread: any.

#include <QJsonObject>
#include <QString>

QJsonObject readJsonObject(const QString& path);
bool writeJsonObject(const QString& path, const QJsonObject& top, const char* kind, QString& error);
