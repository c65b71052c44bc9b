#pragma once
// A recording file. It is created new: an existing file is never opened, so nothing already on
// disk can be truncated.

#include "libencoder/mux/IWriter.h"

#include <QFile>

class FileWriter : public IWriter {
    Q_OBJECT
public:
    explicit FileWriter(QObject* parent = nullptr) : IWriter(parent) {}
    ~FileWriter() override;

    bool open(QString path) override;
    bool readyWrite() const override { return m_file.isOpen(); }
    bool canSeek() const override { return true; }
    // whence 0: from the start (|offset|), 1: from the current position, 2: from the end (|offset|).
    bool seek(long long offset, int whence) override;
    // Bytes written; fewer than given (or -1) when the disk refused them.
    long long write(const QByteArray& data) override;
    void pause() override {}
    long long getSize() const override { return m_file.size(); }
    long long getPosition() const override { return m_file.pos(); }

    // True when the file existed already (open refused it).
    bool existed() const { return m_existed; }
    // The system's error of the last open or write that failed (0: none).
    int lastError() const override { return m_lastError; }

private:
    QFile m_file;
    bool m_existed = false;
    int m_lastError = 0;
    long long m_sinceAdvice = 0;
};
