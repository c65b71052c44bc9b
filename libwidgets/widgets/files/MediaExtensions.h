#pragma once
// The media file extensions the file choosers offer, and the "Media (*.a *.b ...)" filter made
// from them. Stateless.

#include <QString>
#include <QStringList>

namespace MediaExtensions {

enum Kind { Images = 1, Videos = 2, Audio = 4 };

QString video();
QString audio();
QString image();

// The extensions of the kinds in the order given, split at blanks.
QStringList list(const QStringList& groups);

// The patterns "*.a *.b ..." for the extensions.
QString patterns(const QStringList& extensions);

} // namespace MediaExtensions
