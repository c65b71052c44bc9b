#include "libencoder/mux/FragmentTrim.h"

#include <QFile>
#include <QtEndian>

namespace {

struct WholePart {
    long long length = -1; // the end of the last whole index or media box
    bool media = false;    // a whole media box is among them
};

// Walks the top-level boxes; with untilMedia, only up to the first whole media box.
WholePart wholePart(const QString& path, bool untilMedia)
{
    WholePart part;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return part;
    const long long size = file.size();
    long long at = 0;
    while (at + 8 <= size) {
        if (!file.seek(at))
            break;
        unsigned char head[16];
        if (file.read(reinterpret_cast<char*>(head), 8) != 8)
            break;
        long long length = qFromBigEndian<quint32>(head);
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        if (length == 1) {
            // a 64-bit length follows the type
            if (file.read(reinterpret_cast<char*>(head + 8), 8) != 8)
                break;
            length = (long long)qFromBigEndian<quint64>(head + 8);
        } else if (length == 0) {
            length = size - at; // runs to the end of the file: only whole when nothing is cut
        }
        if (length < 8 || at + length > size)
            break; // the box the writing stopped in
        at += length;
        // a fragment is whole with its media box; the index (before any fragment) is a start
        if (type == "moov" || type == "mdat" || type == "mfra")
            part.length = at;
        if (type == "mdat") {
            part.media = true;
            if (untilMedia)
                break;
        }
    }
    return part;
}

} // namespace

namespace FragmentTrim {

long long wholeLength(const QString& path)
{
    return wholePart(path, false).length;
}

bool holdsPictures(const QString& path)
{
    return wholePart(path, true).media;
}

bool toWholeFragments(const QString& path)
{
    const long long keep = wholeLength(path);
    if (keep < 0)
        return false;
    QFile file(path);
    if (file.size() == keep)
        return true;
    return file.resize(keep); // shrinking frees space, so it works on a full disk too
}

} // namespace FragmentTrim
