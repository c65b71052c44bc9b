#include "libkinetengine/playback/subtitles/SamiParser.h"

#include "libkinetengine/playback/subtitles/SubtitleLookup.h"

#include <QMap>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <climits>

bool SAMIParser::open(const QString& path)
{
    return subtitles::openAndParse(*this, path);
}

void SAMIParser::close()
{
    QMutexLocker lock(&mutex);
    current = 0;
    syncs.clear();
}

void SAMIParser::parse(QFile& file)
{
    QMutexLocker lock(&mutex);
    QTextStream stream(&file);
    QString text = stream.readAll();
    parseClassName(text);
    removeComment(&text);

    const QString syncTag = QStringLiteral("<SYNC");
    int p = 0;
    for (;;) {
        const int s = text.indexOf(syncTag, p, Qt::CaseInsensitive);
        if (s < 0)
            break;
        const int a = text.indexOf(QLatin1String("Start"), s, Qt::CaseInsensitive);
        if (a < 0)
            break;
        const int q = text.indexOf(QLatin1Char('='), a);
        if (q < 0)
            break;
        const int g = text.indexOf(QLatin1Char('>'), q + 1);
        if (g < 0)
            break;
        QString value = text.mid(q + 1, g - q - 1);
        value.remove(QLatin1Char('"'));
        value.remove(QLatin1Char('\''));
        bool ok = false;
        const int start = value.toInt(&ok, 10);
        if (!ok)
            break;
        const int next = text.indexOf(syncTag, g + 1, Qt::CaseInsensitive);
        const QString body = next < 0 ? text.mid(g + 1) : text.mid(g + 1, next - g - 1);
        Sync sync;
        sync.start = start;
        parseSync(body, &sync.paragraphs);
        syncs.append(sync);
        p = g + 1;
    }
}

bool SAMIParser::isExist()
{
    QMutexLocker lock(&mutex);
    return !syncs.isEmpty();
}

bool SAMIParser::inWindow(int index, int timeMs) const
{
    const int begin = syncs[index].start;
    const int end = index + 1 < syncs.size() ? syncs[index + 1].start : INT_MAX;
    return begin <= timeMs && timeMs < end;
}

bool SAMIParser::get(const QString& className, int timeMs, Paragraph* paragraph)
{
    QMutexLocker lock(&mutex);
    const int n = syncs.size();
    if (n == 0)
        return false;
    const int remembered = current;
    for (int tries = 0; tries < n; ++tries) {
        if (current < 0 || current >= n)
            current = 0;
        if (!inWindow(current, timeMs)) {
            current = (current + 1) % n;
            continue;
        }
        for (const Paragraph& candidate : syncs[current].paragraphs) {
            if (candidate.className == className) {
                if (paragraph) {
                    paragraph->className = candidate.className;
                    paragraph->texts = candidate.texts;
                }
                return true;
            }
        }
        current = remembered;
        return false;
    }
    current = remembered;
    return false;
}

void SAMIParser::getDefaultClassName(QString* name)
{
    QMutexLocker lock(&mutex);
    if (!name)
        return;
    if (!defaultClassName.isEmpty()) {
        *name = defaultClassName;
        return;
    }
    QStringList names;
    getClassNames(&names);
    if (!names.isEmpty())
        *name = names.first();
}

void SAMIParser::getClassNames(QStringList* names)
{
    QMutexLocker lock(&mutex);
    if (!names)
        return;
    if (!classNames.isEmpty()) {
        *names = classNames;
        return;
    }
    QSet<QString> seen;
    for (const Sync& sync : qAsConst(syncs))
        for (const Paragraph& paragraph : sync.paragraphs)
            seen.insert(paragraph.className);
    QStringList sorted(seen.begin(), seen.end());
    std::sort(sorted.begin(), sorted.end());
    names->append(sorted);
    classNames = *names;
}

void SAMIParser::determinDefaultClassName()
{
    QMutexLocker lock(&mutex);
    QMap<QString, int> counts;  // ascending QString order
    for (const Sync& sync : qAsConst(syncs))
        for (const Paragraph& paragraph : sync.paragraphs)
            ++counts[paragraph.className];
    QString best;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    defaultClassName = best;
}

void SAMIParser::parseClassName(const QString& text)
{
    QMutexLocker lock(&mutex);
    const int s = text.indexOf(QLatin1String("<STYLE"), 0, Qt::CaseInsensitive);
    if (s < 0)
        return;
    const int g = text.indexOf(QLatin1Char('>'), s);
    if (g < 0)
        return;
    const int e = text.indexOf(QLatin1Char('>'), g + 1);
    const QString block = e < 0 ? text.mid(g + 1) : text.mid(g + 1, e - g - 1);
    static const QRegularExpression space(QStringLiteral("\\s"));
    const QStringList lines = block.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1Char('.')))
            continue;
        const QString rest = line.mid(1);
        const int ws = rest.indexOf(space);
        classNames.append(ws < 0 ? rest : rest.left(ws));
    }
}

void SAMIParser::removeComment(QString* text)
{
    if (!text)
        return;
    int p = 0;
    for (;;) {
        const int s = text->indexOf(QLatin1String("<!--"), p);
        if (s < 0)
            return;
        const int e = text->indexOf(QLatin1String("-->"), s);
        if (e < 0) {
            text->truncate(s);
            return;
        }
        text->remove(s, e + 3 - s);
        p = s;
    }
}

void SAMIParser::parseSync(const QString& body, QVector<Paragraph>* paragraphs)
{
    int p = 0;
    for (;;) {
        const int s = body.indexOf(QLatin1String("<P"), p, Qt::CaseInsensitive);
        if (s < 0)
            return;
        const int c = body.indexOf(QLatin1String("Class"), s, Qt::CaseInsensitive);
        if (c < 0)
            return;
        const int q = body.indexOf(QLatin1Char('='), c);
        if (q < 0)
            return;
        const int g = body.indexOf(QLatin1Char('>'), q + 1);
        if (g < 0)
            return;
        Paragraph paragraph;
        paragraph.className = body.mid(q + 1, g - q - 1);
        const int next = body.indexOf(QLatin1String("<P"), g + 1, Qt::CaseInsensitive);
        const QString text = next < 0 ? body.mid(g + 1) : body.mid(g + 1, next - g - 1);
        parseParagraph(text, &paragraph.texts);
        paragraphs->append(paragraph);
        p = g + 1;
    }
}

void SAMIParser::parseParagraph(const QString& body, QVector<Text>* texts)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = body;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1String("<br>"), QLatin1String("\n"), Qt::CaseInsensitive);
    text.remove(tag);
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    Text result;
    result.lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    texts->append(result);
}
