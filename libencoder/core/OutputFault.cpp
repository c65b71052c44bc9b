/*
 * Sorts the error codes of failed file calls and failed connections into the few fault kinds an
 * operator can act on.
 */
#include "libencoder/core/OutputFault.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

namespace {
// Registered during static initialisation, because a queued signal can carry only types Qt's
// meta-object system knows.
const int kRegistered = qRegisterMetaType<OutputFault>("OutputFault");
}

OutputFaultKind OutputFaults::ofFileError(int error)
{
    (void)kRegistered;
    // Takes plain positive errno values, unlike ofConnectError, whose AVERROR codes are negated.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return OutputFaultKind::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
        return OutputFaultKind::FolderNotWritable;
    case EEXIST:
        return OutputFaultKind::FileExists;
    default:
        return OutputFaultKind::WriteFailed;
    }
}

OutputFaultKind OutputFaults::ofConnectError(int averror)
{
    if (averror == AVERROR(ECONNREFUSED))
        return OutputFaultKind::HostRefused;
    // FFmpeg returns AVERROR_EXIT when an interrupt callback aborts a call, so an aborted connect
    // counts as timed out.
    if (averror == AVERROR(ETIMEDOUT) || averror == AVERROR_EXIT)
        return OutputFaultKind::HostTimedOut;
    if (averror == AVERROR(ENETUNREACH) || averror == AVERROR(EHOSTUNREACH))
        return OutputFaultKind::HostNotFound;
    if (averror == AVERROR(ECONNRESET) || averror == AVERROR(EPIPE))
        return OutputFaultKind::ConnectionLost;
    // Here None means the code does not tell the cause, not that the connection succeeded.
    return OutputFaultKind::None;
}
