/*
 * Turns SubRip text into a list of timed items and answers which of them covers a playback time.
 * Opening empties the list and hands the file to the block reader, which sends timing lines and
 * text through the static parsers; lookups then search the finished list from a remembered index.
 * List and index share one non-recursive mutex that the methods lock for themselves, so none may
 * call another while holding it.
 */
#include "libkinetengine/playback/subtitles/SrtParser.h"

#include "libkinetengine/playback/subtitles/SubtitleLookup.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextStream>

bool srtparser::open(const QString& path)
{
    return subtitles::openAndParse(*this, path);
}

void srtparser::close()
{
    QMutexLocker lock(&mutex);
    items.clear();
    current = 0;
}

void srtparser::parse(QFile& file)
{
    QMutexLocker lock(&mutex);
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString counter = stream.readLine().trimmed();
        if (counter.isEmpty())
            continue;
        Item item;
        const QString timeline = stream.atEnd() ? QString() : stream.readLine().trimmed();
        // A block with a bad timing line is dropped and its text is read on as counter and timing
        // pairs. Whether that text has an odd or even number of lines, the blank line behind it is
        // used up before the next real counter.
        if (!parseTimeline(timeline, &item))
            continue;
        while (!stream.atEnd()) {
            const QString line = stream.readLine().trimmed();
            if (line.isEmpty())
                break;
            QString text;
            parseText(line, &text);
            item.texts.append(text);
        }
        items.append(item);
    }
}

bool srtparser::get(int timeMs, Item* item)
{
    QMutexLocker lock(&mutex);
    // The lookup moves current, so even this read needs the lock.
    return subtitles::findShown(items, &current, timeMs, item);
}

bool srtparser::isExist()
{
    QMutexLocker lock(&mutex);
    return !items.isEmpty();
}

bool srtparser::parseTime(const QString& text, SubtitleTime* time)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return false;
    bool ok = false;
    const int hour = parts[0].toInt(&ok, 10);
    if (!ok)
        return false;
    const int minute = parts[1].toInt(&ok, 10);
    if (!ok)
        return false;
    // The comma is required: "00:01:02,500" gives 0, 1, 2 and 500, while "00:01:02.500" leaves a
    // single piece and fails.
    const QStringList pieces = parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return false;
    const int second = pieces[0].toInt(&ok, 10);
    if (!ok)
        return false;
    const int millisecond = pieces[1].toInt(&ok, 10);
    if (!ok)
        return false;
    time->hour = static_cast<int16_t>(hour);
    time->minute = static_cast<int16_t>(minute);
    time->second = static_cast<int16_t>(second);
    time->millisecond = static_cast<int16_t>(millisecond);
    return true;
}

bool srtparser::parseRect(const QString* words, QRect* rect)
{
    for (int i = 0; i < 4; ++i) {
        const QStringList parts = words[i].split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return false;
        const QString name = parts[0].toLower();
        bool ok = false;
        const int value = parts[1].toInt(&ok, 10);
        if (!ok)
            return false;
        // The labels decide the edge, so the four words may come in any order. QRect's right and
        // bottom are inclusive: X1:10 with X2:20 is 11 wide.
        if (name == QLatin1String("x1"))
            rect->setLeft(value);
        else if (name == QLatin1String("y1"))
            rect->setTop(value);
        else if (name == QLatin1String("x2"))
            rect->setRight(value);
        else if (name == QLatin1String("y2"))
            rect->setBottom(value);
        else
            return false;
    }
    return true;
}

bool srtparser::parseTimeline(const QString& line, Item* item)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = line.split(space, Qt::SkipEmptyParts);
    // A word past the end reads as empty, so a short line fails in parseTime() instead of indexing
    // out of range.
    auto word = [&words](int i) { return i < words.size() ? words[i] : QString(); };
    item->start = SubtitleTime();
    if (!parseTime(word(0), &item->start))
        return false;
    item->end = SubtitleTime();
    if (!parseTime(word(2), &item->end))
        return false;
    const QString coordinates[4] = {word(3), word(4), word(5), word(6)};
    // Without a fourth word there is no rectangle; with one, all four must parse or the whole item
    // is refused.
    if (coordinates[0].isEmpty()) {
        item->rect = QRect();
        return true;
    }
    return parseRect(coordinates, &item->rect);
}

void srtparser::parseText(const QString& line, QString* text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString result = line;
    // "<i>Hi</i>" becomes "Hi"; a "<" with no later ">" stays.
    result.remove(tag);
    *text = result;
}
