#include "libkinetengine/playback/subtitles/AssParser.h"

#include "libkinetengine/playback/subtitles/SubtitleLookup.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <cmath>

bool assparser::open(const QString& path)
{
    return subtitles::openAndParse(*this, path);
}

void assparser::close()
{
    QMutexLocker lock(&mutex);
    dialogs.clear();
    current = 0;
}

void assparser::parse(QFile& file)
{
    QMutexLocker lock(&mutex);
    QTextStream stream(&file);
    if (!parseFormat(stream, &format))
        return;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')))
            break;
        Dialog dialog;
        const QByteArray utf8 = line.toUtf8();
        if (parseDialog(utf8.constData(), format, &dialog))
            dialogs.append(dialog);
    }
}

bool assparser::get(int timeMs, Dialog* dialog)
{
    QMutexLocker lock(&mutex);
    return subtitles::findShown(dialogs, &current, timeMs, dialog);
}

bool assparser::isExist()
{
    QMutexLocker lock(&mutex);
    return !dialogs.isEmpty();
}

bool assparser::parseFormat(QTextStream& stream, QStringList* format)
{
    bool found = false;
    while (!stream.atEnd()) {
        if (stream.readLine() == QLatin1String("[Events]")) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    QString line = stream.readLine();
    line.remove(QLatin1String("Format: "));
    QStringList names = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (QString& name : names)
        name = name.trimmed();
    if (format)
        *format = names;
    return !names.isEmpty();
}

bool assparser::parseDialog(const char* line, const QStringList& format, Dialog* dialog)
{
    QString text = QString::fromUtf8(line ? line : "");
    text.remove(QLatin1String("Dialogue: "));
    if (format.isEmpty())
        return true;
    int p = 0;
    for (int k = 0; k < format.size(); ++k) {
        const bool last = k == format.size() - 1;
        QString value;
        int next;
        if (last) {
            value = text.mid(p);
            next = text.size() + 1;
        } else {
            const int comma = text.indexOf(QLatin1Char(','), p);
            value = comma < 0 ? text.mid(p) : text.mid(p, comma - p);
            next = comma + 1;  // 0 when no comma is left: the next column starts over
        }
        const QString& name = format[k];
        bool ok = false;
        if (name == QLatin1String("Layer")) {
            const int v = value.toInt(&ok, 10);
            dialog->layer = ok ? v : 0;
        } else if (name == QLatin1String("Marked")) {
            const int eq = value.indexOf(QLatin1Char('='));
            const QString number = eq < 0 ? value : value.mid(eq + 1);
            dialog->marked = number.toInt(&ok, 10) != 0;
            dialog->layer = 0;
        } else if (name == QLatin1String("Start")) {
            if (!getTimeItem(value, &dialog->start))
                return false;
        } else if (name == QLatin1String("End")) {
            if (!getTimeItem(value, &dialog->end))
                return false;
        } else if (name == QLatin1String("Style")) {
            dialog->style = value;
        } else if (name == QLatin1String("Name")) {
            dialog->name = value;
        } else if (name == QLatin1String("Effect")) {
            dialog->effect = value;
        } else if (name == QLatin1String("MarginL") || name == QLatin1String("MarginR") ||
                   name == QLatin1String("MarginV")) {
            const int v = value.toInt(&ok, 10);
            if (!ok)
                return false;
            if (name == QLatin1String("MarginL"))
                dialog->marginL = v;
            else if (name == QLatin1String("MarginR"))
                dialog->marginR = v;
            else
                dialog->marginV = v;
        } else if (name == QLatin1String("Text")) {
            getTexts(value, &dialog->texts);
        }
        p = next;
    }
    return true;
}

bool assparser::getTimeItem(const QString& text, SubtitleTime* time)
{
    *time = SubtitleTime();
    int position = 0;
    int length = 0;
    QString item;
    const QString colon = QStringLiteral(":");
    getNextItem(text, colon, false, &position, &length, &item);
    bool ok = false;
    const short hour = item.toShort(&ok, 10);
    if (!ok)
        return false;
    getNextItem(text, colon, false, &position, &length, &item);
    const short minute = item.toShort(&ok, 10);
    if (!ok)
        return false;
    getNextItem(text, colon, true, &position, &length, &item);
    const double seconds = item.toDouble(&ok);
    // Only a second within its minute converts to the record's fields: "1e300", "inf" or
    // a negative value would make the conversion to integers undefined.
    if (!ok || !std::isfinite(seconds) || seconds < 0.0 || seconds >= 60.0)
        return false;
    time->hour = hour;
    time->minute = minute;
    const int whole = static_cast<int>(seconds);
    time->second = static_cast<int16_t>(whole);
    time->millisecond = static_cast<int16_t>(static_cast<int>((seconds - whole) * 1000.0));
    return true;
}

bool assparser::getTexts(const QString& text, QStringList* lines)
{
    static const QRegularExpression overrides(QStringLiteral("\\{[^}]*\\}"));
    static const QRegularExpression breaks(QStringLiteral("\\n|\\\\N"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString rest = text;
    rest.remove(overrides);
    *lines = rest.split(breaks, Qt::KeepEmptyParts);
    return true;
}

void assparser::getNextItem(const QString& text, const QString& separator, bool last,
                            int* position, int* length, QString* item)
{
    const int from = *position;
    const int at = last ? text.size() : text.indexOf(separator, from);
    // Without a separator the item runs to the end, and the position falls back to the
    // front of the text (at is -1), so the next item is read again from the start.
    const int len = at - from;
    *item = at < 0 ? text.mid(from) : text.mid(from, len);
    *length = len;
    *position = from + len + 1;
}

bool assparser::getShort(const QString& text, short* value)
{
    bool ok = false;
    const short v = text.toShort(&ok, 10);
    *value = v;
    return ok;
}

bool assparser::getDouble(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    *value = v;
    return ok;
}

bool assparser::getInteger(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    *value = v;
    return ok;
}
