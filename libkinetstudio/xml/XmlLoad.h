#pragma once
// Parsing XML text held in memory with TinyXML: the newline handling of TinyXML's own file
// loader, and a depth check that turns away deeply nested text before the recursive parser sees
// it.

#include <tinyxml.h>

namespace KStudio {

// Clears the document and parses the first length bytes of buffer (up to a zero byte) with every
// CR LF pair and lone CR turned into LF. buffer must hold length + 1 bytes: a zero byte is
// written at buffer[length]. A length below 1 sets TinyXML's "document empty" error. True when
// the text parsed without error.
bool loadFromMemory(TiXmlDocument& document, char* buffer, long length);

// True when no element of the text is nested deeper than maxDepth (the document element is
// depth 1). Comments, processing instructions, declarations, CDATA sections and quoted attribute
// values are skipped; the text need not be well formed.
bool xmlDepthWithin(const char* text, long length, int maxDepth);

} // namespace KStudio
