#pragma once
// What the subtitle file parsers share: opening a file, and the lookup of the parsers whose
// entries carry a start and an inclusive end.

#include <QFile>
#include <QString>
#include <QVector>

namespace subtitles {

// A parser's open: what it held goes (close), then the whole file at path is parsed; false when
// the file cannot be read.
template <class Parser>
bool openAndParse(Parser& parser, const QString& path)
{
    parser.close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parser.parse(file);
    return true;
}

// The search starts at the entry found last and goes round the list once. Copies the entry on
// screen at timeMs into *out (when given) and leaves *current on it; when no entry is on screen, *current keeps its value and the result is false.
template <class Entry>
bool findShown(const QVector<Entry>& entries, int* current, int timeMs, Entry* out)
{
    const int n = entries.size();
    if (n == 0)
        return false;
    const int remembered = *current;
    for (int tries = 0; tries < n; ++tries) {
        if (*current < 0 || *current >= n)
            *current = 0;
        const Entry& candidate = entries[*current];
        if (candidate.start.toMilliseconds() <= timeMs && timeMs <= candidate.end.toMilliseconds()) {
            if (out)
                *out = candidate;
            return true;
        }
        *current = (*current + 1) % n;
    }
    *current = remembered;
    return false;
}

} // namespace subtitles
