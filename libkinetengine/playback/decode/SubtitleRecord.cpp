/*
 * Cuts an ASS event into its eight leading fields and its text, then appends one line for each
 * line of the text, all with the same margins.
 */
#include "libkinetengine/playback/decode/SubtitleRecord.h"

#include <QStringList>

namespace SubtitleText {

bool parseAssEvent(const QString& event, QVector<SubtitleLine>& lines)
{
    // The text is everything after the eighth comma; it may hold commas itself.
    QStringList fields;
    int from = 0;
    for (int i = 0; i < 8; ++i) {
        const int comma = event.indexOf(QLatin1Char(','), from);
        // Nothing has been appended yet, so a refused event leaves lines as it was.
        if (comma < 0)
            return false;
        fields.append(event.mid(from, comma - from).trimmed());
        from = comma + 1;
    }
    QString text = event.mid(from);
    bool okLeft = false, okRight = false, okVertical = false;
    const int left = fields[4].toInt(&okLeft);
    const int right = fields[5].toInt(&okRight);
    const int vertical = fields[6].toInt(&okVertical);

    QString plain;
    // Braces nest. An unclosed one drops the rest of the text, while a closing one outside any
    // block is kept as text.
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && depth > 0)
            --depth;
        else if (depth == 0)
            plain.append(c);
    }
    plain.replace(QLatin1String("\\N"), QLatin1String("\n"));
    plain.replace(QLatin1String("\\n"), QLatin1String("\n"));
    plain.replace(QLatin1String("\\h"), QLatin1String(" "));
    plain.remove(QLatin1Char('\r'));
    for (const QString& part : plain.split(QLatin1Char('\n'))) {
        SubtitleLine line;
        line.text = part;
        // A margin that is not a number counts as 0; margins of 10 and 30 give -20.
        line.offsetX = (okLeft ? left : 0) - (okRight ? right : 0);
        line.marginY = okVertical ? vertical : 0;
        lines.append(line);
    }
    return true;
}

} // namespace SubtitleText
