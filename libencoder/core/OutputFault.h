#pragma once
// Why one output of a recording or stream stopped or could not start, in terms the operator can
// act on: the kind of fault, the entry it belongs to, where it writes and when it stopped.
//
// Made on the encoder's threads and handed to the user-interface thread by a queued signal.

#include <QMetaType>
#include <QString>

enum class OutputFaultKind {
    None,              // no fault: a recording that ran until it was stopped (LibEncoder::outputClosed)
    DiskFull,          // the disk of the folder has no room left
    FolderNotWritable, // the folder cannot be made or written to
    FileExists,        // the file name is taken; nothing is overwritten
    WriteFailed,       // the disk refused a write for another reason
    EncoderFailed,     // the codec stopped working or could not be opened
    HostRefused,       // nothing accepts connections at the destination
    HostNotFound,      // the destination's name is not known
    HostTimedOut,      // the destination did not answer in time
    KeyRefused,        // the server answered but refused the stream (its key or path)
    ConnectionLost,    // a running stream's connection broke
};

struct OutputFault {
    OutputFaultKind kind = OutputFaultKind::None;
    QString entry;       // the entry's name as the operator gave it (may be empty)
    int index = -1;      // the entry's place among the profiles of its recording or stream, from 0
    QString target;      // the folder of a recording, the address of a stream (secrets masked)
    bool stream = false; // a stream, not a recording
    bool running = false; // it had started: the fault stopped it
    long long atMs = 0;  // running time when it stopped
    bool nothingRecorded = false; // a recording that stopped holds no picture that plays (no file is kept)
    long long recordedMs = -1;    // the length of the pictures its closed file holds; -1 when not known
    QString file;                 // that file (empty when not known)
};

Q_DECLARE_METATYPE(OutputFault)

namespace OutputFaults {
// The fault of a failed system call on a recording file or folder.
OutputFaultKind ofFileError(int error);
// The fault of a failed connection (an FFmpeg error code); None when the code does not tell.
OutputFaultKind ofConnectError(int averror);
} // namespace OutputFaults
