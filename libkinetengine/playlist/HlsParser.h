#pragma once
// HLS play lists (M3U8), local or fetched over HTTP: either titled entries (a channel list)
// or the variant streams of a master play list, best bandwidth first. Media segments are
// not read.
//
// A play list fetched over the network only yields network addresses: variant and entry
// lines are resolved against the list's URL, and lines that would open a local file are
// left out.

#include <QList>
#include <QMetaType>
#include <QString>

struct HlsStreamInfo {
    int index = 0;
    QString url;
    int width = 0;
    int height = 0;
    int bandwidth = 0;
};
Q_DECLARE_METATYPE(HlsStreamInfo)

struct HlsTitleInfo {
    QString title;
    QString url;
};

bool caseCompare(const HlsStreamInfo& a, const HlsStreamInfo& b);

class HLSParser {
public:
    bool parser(const QString& url);
    bool parse(const QString& url, const QString& localFile);

    QList<HlsTitleInfo> titles;
    QList<HlsStreamInfo> streams;
};
