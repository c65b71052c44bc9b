#pragma once
// Play lists (extended M3U), local files or fetched over HTTP, turned into one flat ordered
// list of media entries. Nested play lists are expanded in place and each one is loaded at
// most once per top-level load.
//
// A play list fetched over the network only ever yields network addresses: its entries are
// resolved against its own URL, and entries that would open a local file are dropped.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

class PlayListParserInterface {
public:
    // Play lists nested deeper than this (a list naming a list naming a list ...) are not
    // read; remote lists are downloaded at most this many levels down.
    static constexpr int kMaxDepth = 8;

    struct PlayListItem {
        QString path;
        QString title;
    };

    PlayListParserInterface() = default;
    virtual ~PlayListParserInterface() = default;

    bool open(const QString& name);
    void close();
    void clear();
    bool loadPlayList(const QString& name);
    bool loadPlayListFromFile(const QString& path);
    bool openFromRemote(const QString& url);
    void appendPlayList(const PlayListItem& item);

    void getFileList(QVector<PlayListItem>* out) const;
    void getLoadedPlayList(QStringList* out) const;
    bool isExist() const { return !items.isEmpty(); }
    bool isSuccess() const { return success; }
    void setRoot(const QString& value) { root = value; }
    void getRoot(QString* out) const;

    virtual bool parse(QFile& file) = 0;

protected:
    QVector<PlayListItem> items;
    QStringList loadedPlayLists;
    bool success = false;
    QString root;

private:
    bool alreadyLoaded(const QString& name) const;
    // The number of readers above this one.
    int depth() const;
    bool tooDeep(const QString& name) const;
    bool loadFile(const QString& path, const QString& origin);

    // The reader that expands this one, so that loads up the nesting are seen.
    const PlayListParserInterface* parent = nullptr;
    // The URL this play list was fetched from; empty for a local file.
    QString origin;
};

class M3UParser : public PlayListParserInterface {
public:
    bool parse(QFile& file) override;
};

class PlayListParserGenerator {
public:
    // A new reader for the suffix (the caller owns it), or null when there is none.
    PlayListParserInterface* getParser(const QString& suffix) const;
};
