#pragma once
// SAMI subtitle files: sync points with start times, each holding paragraphs of a class
// (one class per language as a rule). A tolerant text scanner, not an HTML parser.

#include <QFile>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class SAMIParser {
public:
    struct Text {
        uint32_t color = 0xFF000000u;
        int16_t attribute = -1;
        QStringList lines;
    };
    struct Paragraph {
        QString className;  // exactly as written after "Class="
        QVector<Text> texts;
    };
    struct Sync {
        int start = 0;  // milliseconds
        QVector<Paragraph> paragraphs;
    };

    SAMIParser() = default;

    bool open(const QString& path);
    void close();
    void parse(QFile& file);
    bool isExist();
    bool get(const QString& className, int timeMs, Paragraph* paragraph);
    void getDefaultClassName(QString* name);
    void getClassNames(QStringList* names);
    void determinDefaultClassName();
    void parseClassName(const QString& text);

    static void removeComment(QString* text);
    static void parseSync(const QString& body, QVector<Paragraph>* paragraphs);
    static void parseParagraph(const QString& body, QVector<Text>* texts);

private:
    bool inWindow(int index, int timeMs) const;

    int current = 0;
    QStringList classNames;
    QString defaultClassName;
    QVector<Sync> syncs;
    QRecursiveMutex mutex;
};
