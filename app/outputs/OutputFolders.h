#pragma once
// Where recordings and grabs go by default, and the rule every setup applies to a folder it is
// given: only an absolute folder is taken. A relative folder (from a hand-made or foreign
// project file, or typed) is replaced by the default folder; an empty one stays empty.
//
// Thread: any.

#include <QStandardPaths>
#include <QString>

namespace OutputFolders {

// The user's standard location (movies or pictures) followed by the application's name; the
// home folder and the application's name when the machine has no such location.
QString defaultFolder(QStandardPaths::StandardLocation location);
QString defaultMoviesFolder();
QString defaultPicturesFolder();

// folder itself when empty or absolute (cleaned), else fallback.
QString absoluteFolder(const QString& folder, const QString& fallback);

} // namespace OutputFolders
