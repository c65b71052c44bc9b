#pragma once
// The crash handler: on SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT or SIGTRAP it writes a dump of
// the crashed process ('<dump folder>/<id>.dmp', mode 0600: the signal, the fault address, the
// registers, the raw stack bytes and a copy of /proc/self/maps) and starts the crash reporter
// "DumpCourier" beside the program with the dump path, the program's path and its name, then
// lets the signal end the process.
//
// Dumps hold process memory (stream keys, passwords), so the dump folder is private: a folder
// the user owns with no access for others (made with mode 0700 when missing); any other folder
// given to init() is replaced by defaultDumpPath().
//
// One object (instance()). init() runs once on the main thread while the program is healthy
// and prepares everything the crash path needs: the alternate signal stack, the paths, the dump
// id and every buffer. The signal handler itself makes only async-signal-safe system calls.
// The alternate stack is the calling thread's (a stack overflow of another thread cannot be
// dumped); every other crash of any thread is handled on the crashed thread's stack.

#include <QString>

class CrashHandlerPrivate;

class CrashHandler {
public:
    static CrashHandler* instance();
    ~CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    // Installs the handler with dumps in dumpPath and the reporter beside the program. A
    // second call changes nothing.
    void init(const QString& dumpPath);
    // The same with the reporter's path given (the program's folder + "/DumpCourier" when empty).
    void init(const QString& dumpPath, const QString& reporterPath);
    // When true, a crash whose dump failed is passed on to the handlers installed before.
    void setReportCrashesToSystem(bool report);
    // Writes a dump of the running process now (no reporter is started); true when written.
    bool writeMinidump();

    // The folder dumps go to once init() ran (empty before).
    QString dumpFolder() const;
    // The user's own crash folder: "$XDG_CACHE_HOME/Tornquil/crash".
    static QString defaultDumpPath();
    // True when path is a folder (not a link) the user owns and nobody else may enter; made
    // with mode 0700 (parents as needed) when missing.
    static bool makePrivateFolder(const QString& path);

private:
    CrashHandler();
    CrashHandlerPrivate* d;
};
