#pragma once
// The saved text of one object, shared by the scene file, the template files and the style
// files.

#include <QHash>
#include <QString>

namespace KStudio {

class BaseEditor;

// The object's block; each stored media path that is a key of renames is written as its value.
QString objectBlock(BaseEditor* object, int indent, bool withParent, const QHash<QString, QString>& renames);

} // namespace KStudio
