#pragma once
// Reading the binary payloads of saved values safely: every stored count is bounded by the
// bytes that remain, and a list stops at the element where the data ends.

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QStringList>
#include <QVector>

namespace KStudio::Payload {

// The stream version of every payload (the system's saved scenes, templates and settings).
inline constexpr int Version = QDataStream::Qt_5_6;

// Sets the payload version for the lifetime of the guard and restores the stream's own after.
class VersionGuard {
public:
    explicit VersionGuard(QDataStream& stream) : m_stream(stream), m_old(stream.version())
    {
        stream.setVersion(Version);
    }
    ~VersionGuard() { m_stream.setVersion(m_old); }
    VersionGuard(const VersionGuard&) = delete;
    VersionGuard& operator=(const VersionGuard&) = delete;

private:
    QDataStream& m_stream;
    int m_old;
};

inline bool failed(const QDataStream& stream)
{
    return stream.status() != QDataStream::Ok;
}

inline qint64 remaining(QDataStream& stream)
{
    QIODevice* device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

// Reads a 32-bit count and bounds it by what the remaining bytes can hold at minBytes per
// element, a last element cut short included; negative counts give 0.
inline int readCount(QDataStream& stream, int minBytes)
{
    qint32 stored = 0;
    stream >> stored;
    if (failed(stream) || stored <= 0)
        return 0;
    const qint64 step = qMax(1, minBytes);
    const qint64 fit = (remaining(stream) + step - 1) / step;
    return int(qMin<qint64>(stored, fit));
}

// A list of elements read one by one with readOne; the element at which the data ends is
// kept, then reading stops.
template <class T, class ReadOne>
void readList(QDataStream& stream, QList<T>& list, int minBytes, ReadOne readOne)
{
    list.clear();
    const int count = readCount(stream, minBytes);
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        T element;
        readOne(stream, element);
        list.append(element);
        if (failed(stream) || stream.atEnd())
            break;
    }
}

template <class T>
void readList(QDataStream& stream, QList<T>& list, int minBytes)
{
    readList(stream, list, minBytes, [](QDataStream& s, T& e) { s >> e; });
}

template <class T, class WriteOne>
void writeList(QDataStream& stream, const QList<T>& list, WriteOne writeOne)
{
    stream << qint32(list.size());
    for (const T& element : list)
        writeOne(stream, element);
}

template <class T>
void writeList(QDataStream& stream, const QList<T>& list)
{
    writeList(stream, list, [](QDataStream& s, const T& e) { s << e; });
}

inline void readStringList(QDataStream& stream, QStringList& list)
{
    readList<QString>(stream, list, 4);
}

inline void writeStringList(QDataStream& stream, const QStringList& list)
{
    writeList<QString>(stream, list);
}

} // namespace KStudio::Payload
