#include "app/system/linux/OpenFilesLimit.h"

#include <QDebug>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace OpenFilesLimit {

bool raiseToHard()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qWarning().noquote() << "Open files: the limit stays at" << quint64(before) << ":" << std::strerror(errno);
        return false;
    }
    qInfo().noquote() << "Open files: limit raised from" << quint64(before) << "to" << quint64(limit.rlim_cur);
    return true;
}

} // namespace OpenFilesLimit
