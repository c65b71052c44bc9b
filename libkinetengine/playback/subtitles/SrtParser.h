#pragma once
// SubRip (SRT) subtitle files: the whole file is read at open into timed entries, and
// lookups answer which entry is on screen at a playback time in milliseconds.

#include "libkinetengine/playback/subtitles/SubtitleTime.h"

#include <QFile>
#include <QMutex>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class srtparser {
public:
    struct Item {
        QRect rect;          // from X1/Y1/X2/Y2 on the timeline; null when none given
        SubtitleTime start;  // first moment shown
        SubtitleTime end;    // last moment shown (inclusive)
        QStringList texts;   // text lines, tags removed
    };

    srtparser() = default;

    bool open(const QString& path);
    void close();
    void parse(QFile& file);
    bool get(int timeMs, Item* item);
    bool isExist();

    static bool parseTime(const QString& text, SubtitleTime* time);
    static bool parseRect(const QString* words, QRect* rect);
    static bool parseTimeline(const QString& line, Item* item);
    static void parseText(const QString& line, QString* text);

private:
    int current = 0;
    QVector<Item> items;
    QMutex mutex;
};
