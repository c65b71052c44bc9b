#pragma once
// The words the operator reads when one recording or streaming entry is still starting, could
// not start or stopped: which entry, where it writes or sends, why, and what was kept.
//
// Thread: the user-interface thread.

#include "libencoder/core/OutputFault.h"

#include <QCoreApplication>
#include <QString>

class OutputFaultText {
    Q_DECLARE_TR_FUNCTIONS(OutputFaultText)
public:
    // A running entry that stopped: "The disk of <folder> is full: recording <entry> stopped at
    // 00:00:16; what was recorded is kept." (or "nothing was recorded." where no picture is kept;
    // where the closed file's length is known: "what was recorded is kept: 00:00:15.9 in
    // <file name>.") A recording the operator stopped (kind None) is told without a cause:
    // "Recording <entry> stopped at 00:00:16; what was recorded is kept: 00:00:15.9 in <file
    // name>."
    static QString stopped(const OutputFault& fault);
    // What follows "Cannot start recording." for an entry that could not start.
    static QString notStarted(const OutputFault& fault);
    // An entry still opening its file or connecting to its server: "Streaming <entry> is
    // connecting."
    static QString opening(bool stream, const QString& entry);
    // hh:mm:ss of a running time in milliseconds.
    static QString clock(long long ms);
    // hh:mm:ss.t of a recording's length in milliseconds (to the nearest tenth of a second).
    static QString length(long long ms);

private:
    static QString entryName(const OutputFault& fault);
    // The cause as a sentence part: "the disk of /rec is full", "the server refused the connection".
    static QString cause(const OutputFault& fault);
};
