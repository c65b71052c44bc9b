#pragma once
// A settings map as XML: the root "Settings", each key split at "/" into nested elements and
// the value's text as the innermost element's content. The reader fails (logging the reader's
// error as a warning) on XML that is not well formed.

#include <QIODevice>
#include <QMap>
#include <QString>
#include <QVariant>

bool readXmlFile(QIODevice& device, QMap<QString, QVariant>& map);
bool writeXmlFile(QIODevice& device, const QMap<QString, QVariant>& map);
