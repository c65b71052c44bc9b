#pragma once
// The byte sink behind a recording file.

#include <QByteArray>
#include <QObject>
#include <QString>

class IWriter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IWriter() override = default;

    virtual bool open(QString path) = 0;
    virtual bool readyWrite() const = 0;
    virtual bool canSeek() const = 0;
    virtual bool seek(long long offset, int whence) = 0;
    virtual long long write(const QByteArray& data) = 0;
    virtual void pause() = 0;
    virtual long long getSize() const = 0;
    virtual long long getPosition() const = 0;
    // The system's error (errno) of the last call that failed; 0 when none did or it is not known.
    virtual int lastError() const { return 0; }
};
