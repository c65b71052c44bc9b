/*
 * Turns an M3U8 list into titled entries or into variant streams sorted by falling bandwidth.
 * parser() takes an address, brings a list that is not local into a temporary file and hands it to
 * parse(), which fills titles or streams. mediaListUrl() builds on both: it runs a fresh parser on
 * the chosen variant and follows the best stream until an address yields no further streams.
 * Results are appended and not cleared here, so one parser object suits one list.
 */
#include "libkinetengine/playback/playlist/HlsParser.h"

#include "libcommon/presets/SecretMask.h"
#include "libkinetengine/playback/playlist/HttpDownloader.h"
#include "libkinetengine/playback/playlist/MediaUrlRules.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>
#include <algorithm>

namespace {
// Registered while static objects are set up, so that queued signals can carry the type by name.
const int registered = qRegisterMetaType<HlsStreamInfo>("HlsStreamInfo");
}

bool caseCompare(const HlsStreamInfo& a, const HlsStreamInfo& b)
{
    return a.bandwidth > b.bandwidth;
}

bool HLSParser::parser(const QString& url)
{
    if (MediaUrlRules::isLocal(url))
        return parse(url, url);
    // The suffix is kept on the temporary file because parse() chooses UTF-8 by it.
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.") + suffix);
    if (!file.open())
        return false;
    HttpDownloader downloader;
    downloader.setInterruptFlag(interrupt);
    if (!downloader.download(url, file)) {
        qWarning().noquote() << "HLS: download failed:" << SecretMask::url(url);
        return false;
    }
    // Closing flushes the body before parse() opens the file by name; the file stays on disk until
    // `file` goes out of scope.
    file.close();
    // Relative lines belong to the address that finally answered, so a redirect's target replaces
    // the one asked for.
    const QString base =
        downloader.getRedirectURL().isEmpty() ? url : downloader.getRedirectURL();
    return parse(base, QDir::toNativeSeparators(file.fileName()));
}

QString HLSParser::mediaListUrl(const QString& from, const QString& variant, const std::atomic<bool>* interrupt)
{
    QStringList passed{from};
    QString url = variant;
    for (int hop = 0;; ++hop) {
        // Compared as exact strings before anything is fetched. If list M offers A and A's best
        // stream is M again, the second round finds M in `passed` and gives up.
        if (passed.contains(url)) {
            qWarning().noquote() << "HLS: the variant" << SecretMask::url(url)
                                 << "leads back to a list already read, refused";
            return QString();
        }
        const QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
        if (MediaUrlRules::isLocal(url) || (suffix != QLatin1String("m3u8") && suffix != QLatin1String("m3u")))
            return url;
        HLSParser next;
        next.setInterruptFlag(interrupt);
        // The return value is not needed: a failed download leaves streams empty too, and the
        // address is then returned unchanged.
        next.parser(url);
        if (next.streams.isEmpty())
            return url; // a media list (or one FFmpeg will judge): open it
        // With a limit of 3, rounds 0 to 2 may each step on to another list. A master list met in
        // round 3 is refused, while a media list there is still returned.
        if (hop >= kMaxVariantHops) {
            qWarning().noquote() << "HLS: more than" << kMaxVariantHops << "master lists in a row at"
                                 << SecretMask::url(url) << ", refused";
            return QString();
        }
        passed << url;
        url = next.streams.first().url;
    }
}

bool HLSParser::parse(const QString& url, const QString& localFile)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    const bool utf8 = QFileInfo(localFile).suffix().toLower() == QLatin1String("m3u8");
    if (utf8)
        stream.setCodec("utf-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (line != QLatin1String("#EXTM3U"))
            return false;
        break;
    }

    // A second handle reads the whole text, so `stream` keeps its place just after the header.
    QFile whole(localFile);
    if (!whole.open(QIODevice::ReadOnly))
        return false;
    QTextStream wholeStream(&whole);
    if (utf8)
        wholeStream.setCodec("utf-8");
    const QString text = wholeStream.readAll();
    // The kind is settled once for the whole list. A media list that carries both tags is read as
    // variants, so its segments do not end up as titles.
    const bool variants = text.contains(QLatin1String("#EXT-X-VERSION")) ||
                          !text.contains(QLatin1String("#EXTINF"));

    const bool remote = MediaUrlRules::isRemote(url);
    auto nextLine = [&stream]() { return stream.readLine().trimmed(); };

    while (!stream.atEnd()) {
        const QString line = nextLine();
        if (line.isEmpty())
            continue;
        if (!variants) {
            if (!line.contains(QLatin1String("#EXTINF")))
                continue;
            const QStringList parts = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
            // The title is what follows the last comma: "#EXTINF:-1,News" gives News, while
            // "#EXTINF:10," ends in an empty part and is skipped.
            if (parts.size() < 2 || parts.last().isEmpty())
                continue;
            QString entry;
            for (int i = 0; i < 100 && !stream.atEnd(); ++i) {
                entry = nextLine();
                if (!entry.isEmpty())
                    break;
            }
            if (entry.isEmpty())
                continue;
            if (remote) {
                const QString resolved = MediaUrlRules::resolveRemoteEntry(url, entry);
                if (resolved.isEmpty()) {
                    qWarning().noquote() << "HLS: entry of a remote play list refused:"
                                         << SecretMask::url(entry);
                    continue;
                }
                entry = resolved;
            }
            titles.append(HlsTitleInfo{parts.last(), entry});
            continue;
        }

        int width = -1, height = -1, bandwidth = -1;
        // "#EXT-X-STREAM-INF:BANDWIDTH=1280000,RESOLUTION=1280x720" gives 1280000, 1280 and 720.
        // Text that is no number converts to 0, which the check below refuses for the bandwidth; a
        // line without a resolution keeps -1 and is passed over.
        for (const QString& part : line.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            if (part.contains(QLatin1String("BANDWIDTH"))) {
                const QStringList pieces = part.split(QLatin1Char('='));
                if (pieces.size() == 2)
                    bandwidth = pieces[1].toInt(nullptr, 10);
            } else if (part.contains(QLatin1String("RESOLUTION"))) {
                const QStringList pieces = part.split(QLatin1Char('='));
                if (pieces.size() != 2)
                    continue;
                const QStringList size = pieces[1].split(QLatin1Char('x'));
                if (size.size() != 2)
                    continue;
                width = size[0].toInt(nullptr, 10);
                height = size[1].toInt(nullptr, 10);
            }
        }
        if (width < 0 || height < 0 || bandwidth <= 0)
            continue;
        QString variant = stream.atEnd() ? QString() : nextLine();
        if (remote) {
            const QString resolved = MediaUrlRules::resolveRemoteEntry(url, variant);
            // Variants are held to http and https here, whereas titled entries take whatever
            // resolveRemoteEntry() lets through.
            const QString scheme = QUrl(resolved).scheme().toLower();
            if (resolved.isEmpty() ||
                (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
                qWarning().noquote() << "HLS: variant of a remote play list refused:"
                                     << SecretMask::url(variant);
                continue;
            }
            variant = resolved;
        } else {
            // In a local list a relative name is joined to the list's folder: hi.m3u8 in
            // /lists/main.m3u8 becomes /lists/hi.m3u8.
            const QString scheme = QUrl(variant).scheme().toLower();
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                variant = QUrl(url).adjusted(QUrl::RemoveFilename).toString() + variant;
        }
        HlsStreamInfo info;
        // Taken before the sort, so it still tells the stream's place among those accepted from
        // the list.
        info.index = streams.size();
        info.url = variant;
        info.width = width;
        info.height = height;
        info.bandwidth = bandwidth;
        streams.append(info);
    }
    // Stable, so streams of equal bandwidth keep the list's order: 800000, 2500000, 800000 end up
    // with the indexes 1, 0, 2.
    std::stable_sort(streams.begin(), streams.end(), caseCompare);
    return variants ? !streams.isEmpty() : !titles.isEmpty();
}
