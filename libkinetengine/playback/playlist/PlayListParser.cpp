#include "libkinetengine/playback/playlist/PlayListParser.h"

#include "libcommon/presets/SecretMask.h"
#include "libkinetengine/playback/playlist/HttpDownloader.h"
#include "libkinetengine/playback/playlist/MediaUrlRules.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>
#include <memory>

bool PlayListParserInterface::open(const QString& name)
{
    items.clear();
    loadedPlayLists.clear();
    if (MediaUrlRules::isLocal(name)) {
        const QString path = QDir::toNativeSeparators(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "PlayList: cannot open" << SecretMask::url(path);
            return false;
        }
        loadedPlayLists.append(path);
        success = parse(file);
        file.close();
    } else {
        success = openFromRemote(name);
    }
    return !items.isEmpty();
}

void PlayListParserInterface::close()
{
    items.clear();
    loadedPlayLists.clear();
}

void PlayListParserInterface::clear()
{
    close();
}

bool PlayListParserInterface::loadPlayList(const QString& name)
{
    return MediaUrlRules::isLocal(name) ? loadPlayListFromFile(name) : openFromRemote(name);
}

bool PlayListParserInterface::alreadyLoaded(const QString& name) const
{
    for (const PlayListParserInterface* p = this; p; p = p->parent)
        if (p->loadedPlayLists.contains(name))
            return true;
    return false;
}

int PlayListParserInterface::depth() const
{
    int levels = 0;
    for (const PlayListParserInterface* p = parent; p; p = p->parent)
        ++levels;
    return levels;
}

bool PlayListParserInterface::tooDeep(const QString& name) const
{
    if (depth() < kMaxDepth)
        return false;
    qWarning().noquote() << "PlayList: nested more than" << kMaxDepth << "levels deep, not read:"
                         << SecretMask::url(name);
    return true;
}

bool PlayListParserInterface::loadPlayListFromFile(const QString& path)
{
    return loadFile(path, QString());
}

bool PlayListParserInterface::loadFile(const QString& name, const QString& fetchedFrom)
{
    const QString path = QDir::toNativeSeparators(name);
    if (alreadyLoaded(path))
        return true;
    if (tooDeep(path))
        return false;
    std::unique_ptr<PlayListParserInterface> reader(
        PlayListParserGenerator().getParser(QFileInfo(path).suffix()));
    if (!reader)
        return false;
    reader->parent = this;
    reader->origin = fetchedFrom;
    if (fetchedFrom.isEmpty())
        reader->root = QFileInfo(path).absolutePath() + QDir::separator();
    bool result = false;
    if (reader->open(path)) {
        items += reader->items;
        loadedPlayLists += reader->loadedPlayLists;
        result = true;
    }
    loadedPlayLists.append(path);
    return result;
}

bool PlayListParserInterface::openFromRemote(const QString& url)
{
    if (alreadyLoaded(url))
        return true;
    if (tooDeep(url))
        return false;
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.") + suffix);
    if (!file.open())
        return false;
    loadedPlayLists.append(url);
    HttpDownloader downloader;
    if (!downloader.download(url, file)) {
        qWarning().noquote() << "PlayList: download failed:" << SecretMask::url(url);
        return false;
    }
    file.close();
    // Where the list finally came from after redirects: its entries are relative to that.
    const QString base =
        downloader.getRedirectURL().isEmpty() ? url : downloader.getRedirectURL();
    if (base != url) {
        if (alreadyLoaded(base))
            return true;
        loadedPlayLists.append(base);
    }
    return loadFile(file.fileName(), base);
}

void PlayListParserInterface::appendPlayList(const PlayListItem& item)
{
    QString full;
    if (!origin.isEmpty()) {
        full = MediaUrlRules::resolveRemoteEntry(origin, item.path);
        if (full.isEmpty()) {
            qWarning().noquote() << "PlayList: entry of a remote play list refused:"
                                 << SecretMask::url(item.path);
            return;
        }
    } else if (MediaUrlRules::isLocal(item.path) && QFileInfo(item.path).isRelative()) {
        full = root + item.path;
    } else {
        full = item.path;
    }
    const QString suffix = MediaUrlRules::isLocal(full) ? QFileInfo(full).suffix()
                                                : QFileInfo(QUrl(full).path()).suffix();
    if (MediaUrlRules::isValidPlayListExt(suffix)) {
        if (MediaUrlRules::isLocal(full))
            loadPlayListFromFile(full);
        else
            openFromRemote(full);
        return;
    }
    items.append(PlayListItem{full, item.title});
}

void PlayListParserInterface::getFileList(QVector<PlayListItem>* out) const
{
    if (out)
        *out = items;
}

void PlayListParserInterface::getLoadedPlayList(QStringList* out) const
{
    if (out)
        *out = loadedPlayLists;
}

void PlayListParserInterface::getRoot(QString* out) const
{
    if (out)
        *out = root;
}

bool M3UParser::parse(QFile& file)
{
    QTextStream stream(&file);
    if (QFileInfo(file.fileName()).suffix().toLower() == QLatin1String("m3u8"))
        stream.setCodec("utf-8");
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (line != QLatin1String("#EXTM3U"))
            return false;
        break;
    }
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (!line.startsWith(QLatin1String("#EXTINF")))
            continue;
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        PlayListItem item;
        item.title = line.mid(comma + 1).trimmed();
        item.path = stream.atEnd() ? QString() : stream.readLine().trimmed();
        appendPlayList(item);
    }
    return true;
}

PlayListParserInterface* PlayListParserGenerator::getParser(const QString& suffix) const
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("m3u") || s == QLatin1String("m3u8"))
        return new M3UParser();
    return nullptr;
}
