#pragma once
// A single-instance log file writer with a Qt message handler that copies every debug,
// warning, critical and fatal message, line by line, to the log file and, when asked, to the
// standard error stream. File lines read "<date and time>\t<Kind>\t<text>".
//
// The handler does nothing while no writer exists, so a handler left installed (or a message
// from another thread during shutdown) never reaches a destroyed writer. A log file that cannot
// be (re)opened degrades the writer to console output; it never ends the program.

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <atomic>

class QTextStream;

class LogWriter {
public:
    // Becomes the one writer. A second writer while one exists is refused: it logs
    // "More than one LogWriter instance created!" at critical and stays inactive.
    LogWriter();
    // Logs the closing line when a file is open, stops the handler reaching this writer, puts
    // back the message handler that was active before install(), and closes the file.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    static LogWriter* get();

    // Stores both flags and opens the log file for appending: the default path beside the
    // program where that can be written, else the user's log folder. True when a file is open.
    bool init(bool writeToFile, bool writeToConsole);
    // The same with an explicit file and fallback folder (the file name is kept in the fallback).
    bool init(bool writeToFile, bool writeToConsole, const QString& filePath,
              const QString& fallbackFolder);

    // Empties the log file. When it cannot be reopened the writer keeps going on the console
    // and the result is false.
    bool clearLog();

    // Routes Qt's messages to the writer (qInstallMessageHandler); the destructor undoes it.
    void install();

    // The handler in the form of Qt's older interface; the text is read as UTF-8. A fatal
    // message aborts the program after it is written.
    static void qtMessageHandler(QtMsgType type, const char* msg);
    // The handler installed by install().
    static void messageHandler(QtMsgType type, const QMessageLogContext& context,
                               const QString& msg);

    // Writes the text and a newline to the standard error stream and flushes it.
    void output(const QString& text);

    bool isOpen() const;
    QString filePath() const;
    bool writesToFile() const { return writeToFile; }
    bool writesToConsole() const { return writeToConsole; }

    // The log file beside the running program: logFilePathFor(applicationFilePath()).
    static QString defaultFilePath();
    // "<program>.log"; a program name ending in ".exe" has that replaced by ".log".
    static QString logFilePathFor(const QString& programPath);
    // The user's own folder for log files.
    static QString userLogsFolder();

private:
    static LogWriter* instance;

    bool openAt(const QString& path);
    void write(QtMsgType type, const QString& msg);

    mutable QMutex logMutex;
    QFile logFile;
    QTextStream* logStream = nullptr;
    std::atomic<bool> writeToFile{false};
    std::atomic<bool> writeToConsole{false};

    bool active = false;
    bool installed = false;
    QtMessageHandler previousHandler = nullptr;
};
