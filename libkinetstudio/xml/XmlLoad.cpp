/*
 * Prepares XML text held in memory for TinyXML and measures its nesting without building a tree.
 * One function rewrites line ends into a separate string and parses that into the caller's
 * document; the other makes a single pass with a depth counter and stops at the first tag that
 * goes too deep. Neither calls the other, so a caller that wants the limit must check before it
 * parses.
 */
#include "libkinetstudio/xml/XmlLoad.h"

#include <cstring>
#include <string>

namespace KStudio {

bool loadFromMemory(TiXmlDocument& document, char* buffer, long length)
{
    document.Clear();
    document.ClearError();
    if (length < 1 || !buffer) {
        // TinyXML's own wording and code for an empty document.
        document.Parse("", nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    buffer[length] = '\0';
    std::string text;
    text.reserve(size_t(length));
    for (long i = 0; i < length && buffer[i] != '\0'; ++i) {
        const char c = buffer[i];
        // The LF of a pair is skipped here, so the six characters a CR LF b CR c become the five a
        // LF b LF c.
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < length && buffer[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(c);
        }
    }
    // Reached when the very first byte is zero although length is positive.
    if (text.empty()) {
        document.Parse("", nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return !document.Error();
}

bool xmlDepthWithin(const char* text, long length, int maxDepth)
{
    if (!text || length <= 0)
        return true;
    auto startsWith = [&](long at, const char* word) {
        const long n = long(std::strlen(word));
        return at + n <= length && std::memcmp(text + at, word, size_t(n)) == 0;
    };
    // An unclosed construct returns length, which ends the main loop.
    auto skipPast = [&](long at, const char* end) {
        const long n = long(std::strlen(end));
        for (long i = at; i + n <= length; ++i)
            if (std::memcmp(text + i, end, size_t(n)) == 0)
                return i + n;
        return length;
    };
    int depth = 0;
    long i = 0;
    while (i < length) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // Comments and CDATA must be tested before the general declaration case below, or a >
        // inside them would end them early.
        if (startsWith(i, "<!--")) {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (startsWith(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
            continue;
        }
        if (startsWith(i, "<?")) {
            i = skipPast(i + 2, "?>");
            continue;
        }
        if (startsWith(i, "<!")) {
            i = skipPast(i + 2, ">");
            continue;
        }
        if (startsWith(i, "</")) {
            // Stray end tags leave depth at zero, so they cannot make room for deeper nesting
            // later.
            i = skipPast(i + 2, ">");
            if (depth > 0)
                --depth;
            continue;
        }
        // A start tag: walk to its end, over quoted attribute values.
        long j = i + 1;
        char quote = 0;
        bool selfClosing = false;
        for (; j < length; ++j) {
            const char c = text[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                selfClosing = j > i + 1 && text[j - 1] == '/';
                break;
            }
        }
        // A self-closing element counts at its own level but adds none below it: with maxDepth 2,
        // an empty b inside a passes (1 + 1), while an empty c inside b fails (2 + 1).
        if (depth + 1 > maxDepth)
            return false;
        if (!selfClosing)
            ++depth;
        i = j + 1;
    }
    return true;
}

} // namespace KStudio
