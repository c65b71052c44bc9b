#pragma once
// Text written into XML attributes and element text: the markup characters as entity
// references, tab, line feed and carriage return as numeric references (so they read back
// unchanged), every other control character left out (XML 1.0 cannot carry them).

#include <QString>

namespace KStudio::XmlText {

QString escape(const QString& text);

} // namespace KStudio::XmlText
