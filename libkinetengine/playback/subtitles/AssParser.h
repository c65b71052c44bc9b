#pragma once
// ASS and SSA subtitle scripts: only the "[Events]" section is read into dialogue lines;
// override blocks are removed from the text, never applied.

#include "libkinetengine/playback/subtitles/SubtitleTime.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

class assparser {
public:
    struct Dialog {
        bool marked = false;
        int layer = 0;
        SubtitleTime start;
        SubtitleTime end;  // inclusive
        QString style;
        QString name;
        int marginL = 0;
        int marginR = 0;
        int marginV = 0;
        QString effect;
        QStringList texts;
    };

    assparser() = default;

    bool open(const QString& path);
    void close();
    void parse(QFile& file);
    bool get(int timeMs, Dialog* dialog);
    bool isExist();

    static bool parseFormat(QTextStream& stream, QStringList* format);
    static bool parseDialog(const char* line, const QStringList& format, Dialog* dialog);
    static bool getTimeItem(const QString& text, SubtitleTime* time);
    static bool getTexts(const QString& text, QStringList* lines);
    static void getNextItem(const QString& text, const QString& separator, bool last,
                            int* position, int* length, QString* item);
    static bool getShort(const QString& text, short* value);
    static bool getDouble(const QString& text, double* value);
    static bool getInteger(const QString& text, int* value);

private:
    int current = 0;
    QVector<Dialog> dialogs;
    QMutex mutex;
    QStringList format;
};
