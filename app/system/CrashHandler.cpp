/*
 * Catches fatal signals, writes a dump file and starts a reporter program before the process ends.
 * init() does the work that needs Qt or memory beforehand and leaves paths, reporter arguments and
 * buffers in g_state, which crashSignal() then uses with raw system calls. Its path is
 * writeDump(), startReporter(), then handing the signal to the default action or an earlier
 * handler. writeMinidump() uses the same writer without a crash. The destructor puts the earlier
 * handlers back.
 */
#include "app/system/CrashHandler.h"

#include "app/system/linux/OpenFilesLimit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace {

// The order is shared with CrashState::previous: entry i there is the handler replaced for signal
// i here, and signalIndex() finds i again.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
constexpr size_t kPathSize = 2000;
constexpr size_t kAltStackSize = 256 * 1024;
constexpr size_t kMapsBufferSize = 64 * 1024;
constexpr size_t kStackBytes = 32 * 1024;
constexpr size_t kPage = 4096;

// Everything the crash path touches, prepared by init().
struct CrashState {
    // An empty string means that dumps are off; writeDump() then returns false.
    char dumpFolder[kPathSize];
    char dumpPath[kPathSize];
    char appPath[kPathSize];
    char appName[kPathSize];
    char reporterPath[kPathSize];
    // Points into the arrays above, so a new dumpPath reaches the reporter without a change here;
    // the fifth entry is the null that execve() needs.
    char* reporterArgs[5];
    // The handler runs here when the thread that called init() crashes, so a stack overflow there
    // still leaves it room to work.
    alignas(16) char altStack[kAltStackSize];
    char mapsBuffer[kMapsBufferSize];
    char line[512];
    struct sigaction previous[kSignalCount];
    std::atomic<bool> installed{false};
    std::atomic<bool> handling{false};
    std::atomic<bool> reportToSystem{false};
};

CrashState g_state;

// Raw system calls: the handler must not go through wrappers that lock or check memory.
ssize_t rawWrite(int fd, const void* data, size_t size)
{
    return syscall(SYS_write, fd, data, size);
}

void writeText(int fd, const char* text)
{
    rawWrite(fd, text, strlen(text));
}

// Appends text to the line buffer at *pos.
void put(char* out, size_t* pos, const char* text)
{
    // The bound is the size of g_state.line, so out must be that buffer. Text beyond 511
    // characters is dropped, and *pos stays on the terminator, ready for the next call.
    while (*text && *pos + 1 < sizeof(g_state.line))
        out[(*pos)++] = *text++;
    out[*pos] = 0;
}

// Digits come out lowest first and are then reversed: 26 in base 16 gives 'a', then '1', and ends
// as 0x1a. The loop tests at its end so that 0 still prints one digit. A 64-bit value has at most
// 20 decimal digits, which fits the buffer.
void putNumber(char* out, size_t* pos, unsigned long long value, unsigned base)
{
    char digits[32];
    int n = 0;
    do {
        const unsigned d = unsigned(value % base);
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value && n < 32);
    char text[36];
    int t = 0;
    if (base == 16) {
        text[t++] = '0';
        text[t++] = 'x';
    }
    while (n)
        text[t++] = digits[--n];
    text[t] = 0;
    put(out, pos, text);
}

void putSigned(char* out, size_t* pos, long long value)
{
    if (value < 0) {
        put(out, pos, "-");
        // Negates without overflow for the lowest long long, whose positive counterpart does not
        // fit the type: for -6, -(-6 + 1) is 5 and adding 1 as unsigned gives 6.
        putNumber(out, pos, static_cast<unsigned long long>(-(value + 1)) + 1, 10);
    } else {
        putNumber(out, pos, static_cast<unsigned long long>(value), 10);
    }
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "SIGNAL";
    }
}

void writeField(int fd, const char* name, unsigned long long value, unsigned base)
{
    size_t pos = 0;
    g_state.line[0] = 0;
    put(g_state.line, &pos, name);
    put(g_state.line, &pos, " ");
    putNumber(g_state.line, &pos, value, base);
    put(g_state.line, &pos, "\n");
    rawWrite(fd, g_state.line, pos);
}

unsigned long long stackPointer(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.sp;
#else
    (void)uc;
    return 0;
#endif
}

void writeRegisters(int fd, const ucontext_t* uc)
{
    writeText(fd, "registers\n");
#if defined(__x86_64__)
    // The names follow the index order of gregs on x86-64 Linux; the loop pairs them by position,
    // so an entry moved here would mislabel a register.
    static const char* const names[] = {"r8",  "r9",  "r10", "r11", "r12", "r13", "r14",
                                        "r15", "rdi", "rsi", "rbp", "rbx", "rdx", "rax",
                                        "rcx", "rsp", "rip", "eflags", "csgsfs", "err", "trapno",
                                        "oldmask", "cr2"};
    for (int i = 0; i < NGREG && i < int(sizeof(names) / sizeof(names[0])); ++i)
        writeField(fd, names[i], static_cast<unsigned long long>(uc->uc_mcontext.gregs[i]), 16);
#elif defined(__aarch64__)
    static const char* const names[] = {"x0",  "x1",  "x2",  "x3",  "x4",  "x5",  "x6",  "x7",  "x8",  "x9",  "x10",
                                        "x11", "x12", "x13", "x14", "x15", "x16", "x17", "x18", "x19", "x20", "x21",
                                        "x22", "x23", "x24", "x25", "x26", "x27", "x28", "x29", "x30"};
    for (int i = 0; i < 31; ++i)
        writeField(fd, names[i], uc->uc_mcontext.regs[i], 16);
    writeField(fd, "sp", uc->uc_mcontext.sp, 16);
    writeField(fd, "pc", uc->uc_mcontext.pc, 16);
#else
    (void)uc;
#endif
    writeText(fd, "end registers\n");
}

void writeMaps(int fd)
{
    writeText(fd, "maps\n");
    const int maps = int(syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC));
    if (maps >= 0) {
        for (;;) {
            const ssize_t n = syscall(SYS_read, maps, g_state.mapsBuffer, sizeof(g_state.mapsBuffer));
            if (n <= 0)
                break;
            rawWrite(fd, g_state.mapsBuffer, size_t(n));
        }
        syscall(SYS_close, maps);
    }
    writeText(fd, "end maps\n");
}

// Raw bytes from the stack pointer upwards, page by page, until a page cannot be read (the
// kernel reports EFAULT for an unmapped source rather than faulting).
void writeStack(int fd, unsigned long long sp)
{
    writeField(fd, "stack", sp, 16);
    size_t done = 0;
    unsigned long long at = sp;
    while (sp && done < kStackBytes) {
        // Each write stops at a page end, so an unreadable page costs none of the bytes before it.
        // With at % 4096 = 3896 the first chunk is 200 bytes, then come seven of 4096 and a last
        // one of 3896, 32768 in all.
        const size_t toPage = size_t(kPage - (at % kPage));
        const size_t chunk = toPage < kStackBytes - done ? toPage : kStackBytes - done;
        const ssize_t n = rawWrite(fd, reinterpret_cast<const void*>(at), chunk);
        if (n <= 0)
            break;
        done += size_t(n);
        at += static_cast<unsigned long long>(n);
    }
    // The newline parts the text from the raw bytes before it, and done tells how many of them
    // there are.
    writeField(fd, "\nend stack", done, 10);
}

bool writeDump(int sig, const siginfo_t* info, const ucontext_t* uc)
{
    if (!g_state.dumpFolder[0])
        return false;
    // O_EXCL refuses a name that exists, so no earlier dump is overwritten; mode 0600 leaves the
    // file to its owner.
    const int fd = int(syscall(SYS_openat, AT_FDCWD, g_state.dumpPath,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd < 0)
        return false;
    writeText(fd, "Tornquil crash dump 1\n");
    size_t pos = 0;
    g_state.line[0] = 0;
    put(g_state.line, &pos, "signal ");
    putSigned(g_state.line, &pos, sig);
    put(g_state.line, &pos, " ");
    put(g_state.line, &pos, signalName(sig));
    put(g_state.line, &pos, "\ncode ");
    putSigned(g_state.line, &pos, info ? info->si_code : 0);
    put(g_state.line, &pos, "\n");
    rawWrite(fd, g_state.line, pos);
    writeField(fd, "address", info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0, 16);
    writeField(fd, "pid", static_cast<unsigned long long>(syscall(SYS_getpid)), 10);
    if (uc)
        writeRegisters(fd, uc);
    writeMaps(fd);
    if (uc)
        writeStack(fd, stackPointer(uc));
    syscall(SYS_fsync, fd);
    syscall(SYS_close, fd);
    return true;
}

// Starts the reporter in a child process; the crashed process does not wait for it.
void startReporter()
{
#if defined(SYS_fork)
    // A raw fork runs no pthread_atfork() handlers, which could wait for a lock the crashed thread
    // holds.
    const long pid = syscall(SYS_fork);
#else
    const long pid = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
#endif
    if (pid != 0)
        return;
    // The reporter gets the open-files limit the program was given, not its raised one.
    OpenFilesLimit::restoreGivenInChild();
    // Returns only on failure; exit_group then ends the child without running the destructors or
    // atexit handlers of the copied process.
    syscall(SYS_execve, g_state.reporterPath, g_state.reporterArgs, environ);
    writeText(STDOUT_FILENO, "Error: Can't launch DumpCourierer!\n");
    syscall(SYS_exit_group, 1);
}

int signalIndex(int sig)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig)
            return i;
    return -1;
}

void crashSignal(int sig, siginfo_t* info, void* context)
{
    const int index = signalIndex(sig);
    if (g_state.handling.exchange(true)) {
        // A second crash while the first one is handled: end at once.
        signal(sig, SIG_DFL);
        // The signal is blocked while its handler runs, so this raise, like the one at the end,
        // takes effect on return and meets the disposition set just before.
        raise(sig);
        return;
    }
    const bool written = writeDump(sig, info, static_cast<const ucontext_t*>(context));
    startReporter();
    // The earlier handler gets the signal only if setReportCrashesToSystem(true) was called and no
    // dump could be written; once a dump exists, the default action ends the process.
    if (g_state.reportToSystem.load() && !written && index >= 0)
        sigaction(sig, &g_state.previous[index], nullptr);
    else
        signal(sig, SIG_DFL);
    // A fault re-runs the faulting instruction on return; a raised signal needs raising again.
    if (!info || info->si_code <= 0 || sig == SIGABRT)
        raise(sig);
}

void copyText(char* out, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit().left(int(kPathSize) - 1);
    memcpy(out, bytes.constData(), size_t(bytes.size()));
    out[bytes.size()] = 0;
}

void prepareDumpPath()
{
    const QString folder = QString::fromLocal8Bit(g_state.dumpFolder);
    if (folder.isEmpty()) {
        g_state.dumpPath[0] = 0;
        return;
    }
    copyText(g_state.dumpPath, folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                   QStringLiteral(".dmp"));
}

} // namespace

class CrashHandlerPrivate {
public:
    void initCrashHandler(const QString& dumpPath, const QString& reporterPath);
};

void CrashHandlerPrivate::initCrashHandler(const QString& dumpPath, const QString& reporterPath)
{
    if (g_state.installed.load())
        return;
    QString folder = QDir(dumpPath).absolutePath();
    // Tests dumpPath itself, because QDir turns an empty path into the working directory and
    // folder would not be empty.
    if (dumpPath.isEmpty() || !CrashHandler::makePrivateFolder(folder)) {
        folder = CrashHandler::defaultDumpPath();
        if (!CrashHandler::makePrivateFolder(folder)) {
            qWarning() << "Crash dumps are off: no private folder for them at" << folder;
            folder.clear();
        }
    }
    // An empty folder turns off just the dump; the handlers are still installed and the reporter
    // is still started in a crash.
    copyText(g_state.dumpFolder, folder);
    prepareDumpPath();
    copyText(g_state.appName, QCoreApplication::applicationName());
    copyText(g_state.appPath, QCoreApplication::applicationFilePath());
    QString reporter = reporterPath;
    if (reporter.isEmpty()) {
        QString dir = QCoreApplication::applicationDirPath();
        if (dir.isEmpty())
            dir = QStringLiteral(".");
        reporter = QStringLiteral("%1%2").arg(dir, QStringLiteral("/DumpCourier"));
    }
    copyText(g_state.reporterPath, reporter);
    g_state.reporterArgs[0] = g_state.reporterPath;
    g_state.reporterArgs[1] = g_state.dumpPath;
    g_state.reporterArgs[2] = g_state.appPath;
    g_state.reporterArgs[3] = g_state.appName;
    g_state.reporterArgs[4] = nullptr;

    stack_t stack;
    memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_state.altStack;
    stack.ss_size = sizeof(g_state.altStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = crashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_state.previous[i]);
    g_state.installed.store(true);
}

CrashHandler* CrashHandler::instance()
{
    static CrashHandler handler;
    return &handler;
}

CrashHandler::CrashHandler() : d(new CrashHandlerPrivate) {}

CrashHandler::~CrashHandler()
{
    // Restores the handlers only if init() had installed them; without it, previous is all zero
    // and would reset the signals to their defaults.
    if (g_state.installed.exchange(false)) {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &g_state.previous[i], nullptr);
    }
    delete d;
}

void CrashHandler::init(const QString& dumpPath)
{
    d->initCrashHandler(dumpPath, QString());
}

void CrashHandler::init(const QString& dumpPath, const QString& reporterPath)
{
    d->initCrashHandler(dumpPath, reporterPath);
}

void CrashHandler::setReportCrashesToSystem(bool report)
{
    g_state.reportToSystem.store(report);
}

bool CrashHandler::writeMinidump()
{
    if (!g_state.installed.load()) {
        qWarning("BreakpadQt: writeMinidump() failed.");
        return false;
    }
    // The registers are those of this call, so the copied stack begins at this function's frame.
    ucontext_t context;
    getcontext(&context);
    const bool written = writeDump(0, nullptr, &context);
    // The crash path gets a fresh name of its own.
    prepareDumpPath();
    if (written)
        qDebug("BreakpadQt: writeMinidump() successed.");
    else
        qWarning("BreakpadQt: writeMinidump() failed.");
    return written;
}

QString CrashHandler::dumpFolder() const
{
    return QString::fromLocal8Bit(g_state.dumpFolder);
}

QString CrashHandler::defaultDumpPath()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored like an unset one; with home /home/u the result is then
    // /home/u/.cache/Tornquil/crash.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/Tornquil/crash");
}

bool CrashHandler::makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // lstat() does not follow a symbolic link, so a link to a folder fails the directory test
    // below.
    if (lstat(native.constData(), &st) != 0) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The last folder is made by mkdir() with 0700 so that it is private from the start;
        // mkpath() above makes just its parents.
        if (mkdir(native.constData(), 0700) != 0)
            return false;
        if (lstat(native.constData(), &st) != 0)
            return false;
    }
    // An existing folder that gives group or others any right is refused, not changed: 0755 & 0077
    // is 0055, while 0700 & 0077 is 0.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}
