#pragma once
// A seekable byte source behind the demuxer's custom input: the demuxer's read and seek
// callbacks call it, and FFmpeg parses whatever it returns.

#include <QByteArray>
#include <QObject>
#include <QString>

class QThread;

class Reader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool open(QString pathOrUrl) = 0;
    virtual bool readyRead() const = 0;
    virtual bool canSeek() const = 0;
    // whence: 0 from the start (of the absolute offset), 1 from the current position,
    // 2 back from the end (by the absolute offset).
    virtual bool seek(long long offset, int whence) = 0;
    virtual QByteArray peek(long long n) const = 0;
    virtual QByteArray read(long long n) = 0;
    virtual void pause() = 0;
    virtual bool atEnd() const = 0;
    virtual void abort() = 0;
    virtual long long getSize() const = 0;
    virtual long long getPosition() const = 0;
    virtual QByteArray readHeader() const = 0;
    virtual void socketMoveToThread(QThread* thread) = 0;
};
