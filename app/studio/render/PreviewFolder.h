#pragma once
// The one folder where the studio keeps preview movies: "previews" under the user's cache
// folder, readable by the user alone (mode 0700), so that no other account can place or link a
// movie there. The preview maker writes into it, and the list items that play a template's
// preview look movies up in it by the template's base name.
//
// Thread: any.

#include <QString>

// The folder, made (with mode 0700) when missing; empty when it cannot be made or is not the
// user's own private folder.
QString previewFolder();
// The movie of a scene or template file in the folder: its base name and ".<container>".
QString previewMoviePath(const QString& name, const QString& container = QStringLiteral("mov"));
