/*
 * Turns a fault record into translated sentences for the operator. The sentences for a stopped or
 * unstarted entry are composed from the entry's name and a lower-case cause, and a stopped
 * recording also tells what its file holds. Nothing is kept between calls: the text follows from
 * the arguments and the installed translation.
 */
#include "app/outputs/OutputFaultText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString OutputFaultText::clock(long long ms)
{
    // Negative times count as 0 and part seconds are dropped: 3723900 ms gives 3723 s, shown as
    // 01:02:03. Two digits are a minimum, so 100 hours show as 100:00:00.
    const long long seconds = std::max(0LL, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString OutputFaultText::length(long long ms)
{
    // Rounding comes before the split, so that a carry reaches the seconds: 59960 ms gives 600
    // tenths and 00:01:00.0, while 15940 ms gives 159 tenths and 00:00:15.9.
    const long long tenths = (std::max(0LL, ms) + 50) / 100;
    return QStringLiteral("%1.%2").arg(clock(tenths * 100)).arg(tenths % 10);
}

QString OutputFaultText::entryName(const OutputFault& fault)
{
    if (!fault.entry.isEmpty())
        return fault.entry;
    return QDir::toNativeSeparators(fault.target);
}

QString OutputFaultText::cause(const OutputFault& fault)
{
    // A stream's target stays as it is, because on Windows the conversion would turn the slashes
    // of an address into backslashes.
    const QString where = fault.stream ? fault.target : QDir::toNativeSeparators(fault.target);
    switch (fault.kind) {
    case OutputFaultKind::DiskFull: return tr("the disk of %1 is full").arg(where);
    case OutputFaultKind::FolderNotWritable: return tr("the folder %1 cannot be made or written to").arg(where);
    case OutputFaultKind::FileExists: return tr("the file names in %1 are taken; nothing is overwritten").arg(where);
    case OutputFaultKind::WriteFailed: return tr("the disk of %1 refused to write").arg(where);
    case OutputFaultKind::EncoderFailed: return tr("its encoder stopped working");
    case OutputFaultKind::HostRefused: return tr("%1 refused the connection (nothing listens there)").arg(where);
    case OutputFaultKind::HostNotFound: return tr("the server of %1 was not found").arg(where);
    case OutputFaultKind::HostTimedOut: return tr("%1 did not answer in time").arg(where);
    case OutputFaultKind::KeyRefused: return tr("%1 refused the stream (check the stream key and path)").arg(where);
    case OutputFaultKind::ConnectionLost: return tr("the connection to %1 was lost").arg(where);
    case OutputFaultKind::None: break;
    }
    // Reached for kind None and for a value without a case of its own.
    return tr("%1 failed").arg(where);
}

QString OutputFaultText::stopped(const OutputFault& fault)
{
    QString why = cause(fault);
    if (!why.isEmpty())
        why[0] = why[0].toUpper();
    // All values go in with one arg call, so a "%1" inside a name is not taken for a placeholder.
    if (fault.stream)
        return tr("%1: streaming %2 stopped at %3.").arg(why, entryName(fault), clock(fault.atMs));
    // stopped by the operator: no cause, only what the file holds
    const QString stop = fault.kind == OutputFaultKind::None
                             ? tr("Recording %1 stopped at %2").arg(entryName(fault), clock(fault.atMs))
                             : tr("%1: recording %2 stopped at %3").arg(why, entryName(fault), clock(fault.atMs));
    if (fault.nothingRecorded)
        return tr("%1; nothing was recorded.").arg(stop);
    // A negative recordedMs means that the length is not known; the shorter sentence below is used
    // then.
    if (fault.recordedMs >= 0 && !fault.file.isEmpty())
        return tr("%1; what was recorded is kept: %2 in %3.")
            .arg(stop, length(fault.recordedMs), QFileInfo(fault.file).fileName());
    return tr("%1; what was recorded is kept.").arg(stop);
}

QString OutputFaultText::notStarted(const OutputFault& fault)
{
    if (fault.stream)
        return tr("Streaming %1 could not start: %2.").arg(entryName(fault), cause(fault));
    return tr("Recording %1 could not start: %2.").arg(entryName(fault), cause(fault));
}

QString OutputFaultText::opening(bool stream, const QString& entry)
{
    return stream ? tr("Streaming %1 is connecting.").arg(entry) : tr("Recording %1 is starting.").arg(entry);
}
