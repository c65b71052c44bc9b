#pragma once
// An HTTP/1.1 client over a plain TCP socket that fetches a resource in byte ranges, so
// that a remote file reads and seeks like a local one. Every wait on the socket is bounded
// by the time-out, and so is the response head (line length, line count, size, time); only
// 200 (206 for a range) counts as a body, and redirects stay on http.

#include "libkinetengine/playback/io/Reader.h"

#include <QTcpSocket>
#include <atomic>

class HttpReader : public Reader {
    Q_OBJECT
public:
    HttpReader() = default;
    ~HttpReader() override;

    bool open(QString url) override;
    bool readyRead() const override;
    bool canSeek() const override { return getSize() >= 1 && acceptRanges; }
    bool seek(long long offset, int whence) override;
    QByteArray peek(long long n) const override;
    QByteArray read(long long n) override;
    void pause() override {}
    bool atEnd() const override { return position == size; }
    void abort() override { aborted = true; }
    long long getSize() const override { return size; }
    long long getPosition() const override { return position; }
    QByteArray readHeader() const override { return header; }
    void socketMoveToThread(QThread* thread) override;

    // Bounds of a response head: longer lines, more lines or more bytes fail the open.
    static constexpr int kMaxHeaderLine = 8192;
    static constexpr int kMaxHeaderLines = 100;
    static constexpr int kMaxHeaderBytes = 64 * 1024;

    bool conn(unsigned char redirectsLeft, unsigned long offset);
    void close();
    void disconn();

    QString getUrl() const { return url; }
    // The status code of the last response; 0 before any.
    int status() const { return statusCode; }
    void setTimeout(int ms) { timeout = ms; }

private:
    void _read(QByteArray& out, bool consume, long long n) const;
    void dropSocket();
    bool fail(const char* reason);

    QTcpSocket* socket = nullptr;
    QByteArray header;
    int timeout = 10000;
    long long size = 0;
    long long readBufferSize = 65536;
    mutable long long position = 0;
    unsigned char redirects = 5;
    std::atomic<bool> aborted{false};
    bool acceptRanges = false;
    QString url;
    int statusCode = 0;
};
