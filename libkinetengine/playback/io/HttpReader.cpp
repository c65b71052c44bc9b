/*
 * Fetches a resource over a blocking TCP socket, one GET per connection. open() and seek() both
 * rely on conn(), which drops the old socket, sends the request, reads the head, follows redirects
 * by calling itself and leaves the socket at the first body byte. read() and peek() then share
 * _read(), which waits for body bytes; only read() advances the position. A seek to a new place is
 * thus a new connection, and the size already known has to survive it. When conn() fails them,
 * open() and seek() clear the state with close().
 */
#include "libkinetengine/playback/io/HttpReader.h"

#include "libcommon/presets/SecretMask.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <cstdlib>

HttpReader::~HttpReader()
{
    dropSocket();
}

void HttpReader::dropSocket()
{
    if (!socket)
        return;
    socket->disconnectFromHost();
    // Closing may still have to flush written data; the wait gives it at most the time-out before
    // the delete.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(timeout);
    delete socket;
    socket = nullptr;
}

void HttpReader::close()
{
    dropSocket();
    position = 0;
    header.clear();
    size = 0;
}

// Unlike close(), this keeps the known size.
void HttpReader::disconn()
{
    dropSocket();
    position = 0;
    header.clear();
}

namespace {
// An address as it may appear in a log line: secrets masked, control characters replaced.
QString shown(const QString& address)
{
    QString text = SecretMask::url(address);
    // A line break in an address would otherwise split the log entry.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    return text;
}
} // namespace

bool HttpReader::fail(const char* reason)
{
    qWarning().noquote() << "HttpReader:" << reason << shown(url);
    return false;
}

bool HttpReader::open(QString address)
{
    url = address;
    if (conn(redirects, 0))
        return true;
    close();
    return false;
}

bool HttpReader::readyRead() const
{
    // Buffered bytes count even after the server has closed the connection, which the request asks
    // it to do after the body.
    return socket &&
           (socket->bytesAvailable() > 0 || socket->state() == QAbstractSocket::ConnectedState);
}

bool HttpReader::seek(long long offset, int whence)
{
    if (!canSeek())
        return false;
    long long target;
    switch (whence) {
    case 0: target = std::llabs(offset); break;
    case 1: target = position + offset; break;
    case 2: target = size - std::llabs(offset); break;
    default: return false;
    }
    if (target < 0)
        return false;
    // Already there: the connection and its unread bytes are kept. Any other target, even a few
    // bytes ahead, costs a new request.
    if (target == position)
        return true;
    if (conn(redirects, static_cast<unsigned long>(target)))
        return true;
    close();
    return false;
}

bool HttpReader::conn(unsigned char redirectsLeft, unsigned long offset)
{
    dropSocket();
    position = 0;
    header.clear();
    statusCode = 0;

    if (!url.startsWith(QLatin1String("http://")))
        return fail("not an http:// address:");
    for (const QChar c : url)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return fail("control character in address:");
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);

    socket = new QTcpSocket();
    socket->setReadBufferSize(readBufferSize);
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return fail("invalid address:");
    const int port = parsed.port(80);
    const QString host = parsed.host(QUrl::FullyDecoded);
    socket->connectToHost(host, static_cast<quint16>(port), QIODevice::ReadWrite,
                          QAbstractSocket::AnyIPProtocol);
    if (!socket->waitForConnected(timeout))
        return fail("cannot connect to");

    // The target is sent percent-encoded, so nothing of the address can break the request.
    QByteArray target =
        parsed.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    else if (!target.startsWith('/'))
        target.prepend('/');

    QByteArray requestBytes;
    requestBytes += "GET " + target + " HTTP/1.1\r\n";
    // The Host line takes the ASCII form of the name, while the lookup above takes the decoded
    // one. An IPv6 address gets its brackets back, since its colons would otherwise be confused
    // with the one before a port.
    const QByteArray hostName = parsed.host(QUrl::EncodeUnicode).toUtf8();
    requestBytes += "Host: " + (hostName.contains(':') ? "[" + hostName + "]" : hostName);
    if (port != 80)
        requestBytes += ":" + QByteArray::number(port);
    requestBytes += "\r\n";
    // An open-ended range: offset 600 asks for byte 600 up to the end. Offset 0 sends no range, so
    // a plain 200 will do.
    if (offset != 0)
        requestBytes += "Range: bytes=" + QByteArray::number(qulonglong(offset)) + "-\r\n";
    requestBytes += "Connection: close\r\n\r\n";
    socket->write(requestBytes);

    if (!socket->waitForReadyRead(timeout))
        return fail("no response from");
    // A server cannot keep the open going with header lines for ever: the head is bounded in
    // line length, line count, total size and time.
    QElapsedTimer headTime;
    headTime.start();
    bool headerDone = false;
    int lines = 0;
    while (!headerDone) {
        while (socket->canReadLine()) {
            // The two extra bytes leave room for the line ending. A line cut off here lacks its
            // line feed and fails the check below.
            const QByteArray line = socket->readLine(kMaxHeaderLine + 2);
            if (line == "\r\n" || line == "\n" || line == "\n\r") {
                headerDone = true;
                break;
            }
            if (!line.endsWith('\n') || ++lines > kMaxHeaderLines
                || header.size() + line.size() > kMaxHeaderBytes)
                return fail("response header too large from");
            header += line;
        }
        if (headerDone)
            break;
        // The waiting bytes hold no line end, so an unfinished line has to be bounded here as
        // well.
        if (socket->bytesAvailable() > kMaxHeaderLine)
            return fail("response header line too long from");
        // Each wait below starts a fresh time-out, so only this total stops a head that trickles
        // in.
        if (headTime.elapsed() > timeout)
            return fail("response header not complete in time from");
        if (!socket->waitForReadyRead(timeout))
            return fail("incomplete response header from");
    }

    // Status line: "HTTP/1.x NNN reason".
    const int lineEnd = header.indexOf('\n');
    const QList<QByteArray> statusWords = header.left(lineEnd < 0 ? header.size() : lineEnd)
                                              .trimmed()
                                              .split(' ');
    if (statusWords.size() >= 2 && statusWords[0].startsWith("HTTP/"))
        statusCode = statusWords[1].toInt();

    // A response that does not mention ranges counts as accepting them; the 206 demanded below
    // settles it.
    acceptRanges = true;
    // Lower-casing keeps the length, so an index found in this copy also fits header.
    const QByteArray lower = header.toLower();
    if (lower.contains("accept-ranges:") && !lower.contains("accept-ranges: bytes"))
        acceptRanges = false;
    if (offset != 0 && !acceptRanges)
        return fail("server refuses byte ranges:");

    const bool isRedirect = statusCode >= 300 && statusCode < 400;
    // Header names are matched without regard to case, as HTTP defines them.
    const int at = lower.indexOf("location: ");
    // Without a Location, or with no redirects left, a 3xx status falls through to the status
    // check and fails there.
    if (isRedirect && redirectsLeft != 0 && at >= 0) {
        const int from = at + int(strlen("Location: "));
        const int end = header.indexOf('\n', from);
        if (end >= 0) {
            QString target2 = QString::fromUtf8(header.mid(from, end - from));
            target2.remove(QLatin1Char('\r'));
            const QString previous = url;
            // A relative target is taken relative to the address that answered.
            url = QUrl(previous).resolved(QUrl(target2.trimmed())).toString();
            if (!url.startsWith(QLatin1String("http://"))) {
                qWarning().noquote() << "HttpReader: redirect from" << shown(previous)
                                     << "to a non-http address refused:" << shown(url);
                return false;
            }
            // The offset goes along, so a redirected seek still asks for its range. url now holds
            // the new address, and later seeks start from it.
            return conn(static_cast<unsigned char>(redirectsLeft - 1), offset);
        }
    }
    // A 200 in answer to a range request carries the resource from byte 0, so accepting it would
    // deliver the wrong bytes for the position.
    const bool accepted = offset == 0 ? (statusCode == 200 || statusCode == 206)
                                      : statusCode == 206;
    if (!accepted) {
        qWarning().noquote() << "HttpReader: status" << statusCode << "from" << shown(url);
        return false;
    }

    const int lengthAt = lower.indexOf("content-length: ");
    if (lengthAt < 0) {
        // Unknown length: -1 makes canSeek() false and switches off the end test in _read().
        size = -1;
    } else if (size < 1) {
        // A size already known is kept: after a seek to 600 in a resource of 1000 bytes, the
        // server announces the remaining 400, but the size must stay 1000.
        const int from = lengthAt + int(strlen("Content-Length: "));
        const int end = header.indexOf('\n', from);
        QByteArray value = end < 0 ? header.mid(from) : header.mid(from, end - from);
        value.replace('\r', "");
        size = value.trimmed().toLongLong();
    }
    position = static_cast<long long>(offset);
    aborted = false;
    return true;
}

// Waits until n bytes are buffered, the end of the resource is buffered or a wait fails, then
// hands out what there is. The result can therefore be shorter than n, or empty.
void HttpReader::_read(QByteArray& out, bool consume, long long n) const
{
    if (n <= 0 || !socket)
        return;
    // The socket stops receiving at its buffer limit, so with a smaller buffer n bytes could never
    // become available and the loop would run into the time-out.
    if (socket->readBufferSize() > 0 && socket->readBufferSize() < n)
        socket->setReadBufferSize(n);
    for (;;) {
        if (aborted)
            return;
        const long long available = socket->bytesAvailable();
        if (available >= n)
            break;
        // With size 1000, position 900 and 100 bytes buffered, a request for 4096 ends here
        // instead of waiting for bytes that will not come.
        if (getSize() >= 0 && getPosition() + available >= getSize())
            break;
        if (!socket->waitForReadyRead(timeout))
            break;
    }
    if (aborted)
        return;
    if (consume) {
        const QByteArray data = socket->read(n);
        out += data;
        // Counts the bytes received, not n, so a short read leaves the position right.
        position += data.size();
    } else {
        out += socket->peek(n);
    }
}

QByteArray HttpReader::peek(long long n) const
{
    QByteArray out;
    _read(out, false, n);
    return out;
}

QByteArray HttpReader::read(long long n)
{
    QByteArray out;
    _read(out, true, n);
    return out;
}

void HttpReader::socketMoveToThread(QThread* thread)
{
    // The socket has no parent, so it does not follow when the reader itself is moved. Qt requires
    // this call to come from the thread the socket currently belongs to.
    if (socket)
        socket->moveToThread(thread);
}
