/*
 * Adapts a QFile to the reader interface; the file keeps the position, and pausing, aborting and
 * moving a socket have nothing to do here.
 */
#pragma once
// The byte reader of a local file.

#include "libkinetengine/playback/io/Reader.h"

#include <QFile>

class FileReader : public Reader {
    Q_OBJECT
public:
    FileReader() = default;
    ~FileReader() override;

    bool open(QString path) override;
    bool readyRead() const override { return file.isOpen(); }
    bool canSeek() const override { return true; }
    bool seek(long long offset, int whence) override;
    QByteArray peek(long long n) const override;
    QByteArray read(long long n) override;
    void pause() override {}
    // Compares with the length taken at open(), while getSize() asks the file anew.
    bool atEnd() const override { return file.pos() == size; }
    void abort() override {}
    long long getSize() const override { return file.size(); }
    long long getPosition() const override { return file.pos(); }
    QByteArray readHeader() const override { return QByteArray(); }
    void socketMoveToThread(QThread*) override {}

private:
    // Mutable because QFile's peek() is not const, while the one here is.
    mutable QFile file;
    long long size = 0;  // taken at open
};
