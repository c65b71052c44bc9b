#pragma once
// The router's text control protocol, read side: splits what the router sends into blocks (a
// header line such as "VIDEO OUTPUT ROUTING:" or "ACK", the lines under it, a blank line). What
// the router sends is network input, so every size is bounded: a line longer than kMaxLineBytes
// is skipped whole, a block keeps at most kMaxBlockLines lines, and nothing else is buffered.
// Also the helpers that read "<index> <text>" and "Key: value" lines and write route changes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct VideohubBlock {
    QString header;    // the first line, e.g. "VIDEOHUB DEVICE:", "ACK", "NAK"
    QStringList lines; // the lines under it
};

class VideohubProtocol {
public:
    static constexpr int kMaxLineBytes = 1024;
    static constexpr int kMaxBlockLines = 4096;
    // The largest port count taken from a router.
    static constexpr int kMaxPorts = 1024;

    // Takes the next bytes; returns the blocks they completed, in order.
    QList<VideohubBlock> feed(const QByteArray& bytes);
    void reset();

    // "<index> <text>": the index (0..limit-1) and the text; false for any other line.
    static bool indexedLine(const QString& line, int limit, int* index, QString* text);
    // "Key: value": false when the line has no ": ".
    static bool keyValue(const QString& line, QString* key, QString* value);
    // The bytes that route input to output.
    static QByteArray routeRequest(int output, int input);

private:
    void takeLine(const QByteArray& line);

    QByteArray m_partial;
    bool m_skipping = false; // inside a line that grew past the bound
    VideohubBlock m_block;
    bool m_inBlock = false;
    QList<VideohubBlock> m_done;
};
