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

#include <atomic>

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
    // Master lists that lead to master lists are followed at most this many hops.
    static constexpr int kMaxVariantHops = 3;

    bool parser(const QString& url);
    bool parse(const QString& url, const QString& localFile);

    // The list to open for a chosen variant: while the variant is itself a master list its
    // best variant is taken, at most kMaxVariantHops times. Empty (with a log line) when a
    // list names itself or one already passed (a loop), or the hops run out. `from` is the
    // master list the variant was chosen from.
    static QString mediaListUrl(const QString& from, const QString& variant,
                                const std::atomic<bool>* interrupt = nullptr);

    // Ends a download in progress once the flag is true (the owner stopping).
    void setInterruptFlag(const std::atomic<bool>* flag) { interrupt = flag; }

    QList<HlsTitleInfo> titles;
    QList<HlsStreamInfo> streams;

private:
    const std::atomic<bool>* interrupt = nullptr;
};
