#pragma once
// Collects the Qt messages of every thread (type and text) while it lives, passing them on to
// the handler it replaced only when asked to; that handler is back when it ends. The messages are kept in one list for the whole
// program, emptied when a capture starts: one capture (or nested ones sharing the list) at a
// time. Thread-safe.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tqtest {

class LogCapture {
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    // Whether each message also reaches the replaced handler (and so the test's output).
    enum class Passing { Kept, PassedOn };

    explicit LogCapture(Passing passing = Passing::Kept);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every text so far, in order, whatever its type.
    static QStringList lines();
    static bool contains(const QString& text);
    // The texts of the messages of one type.
    static QStringList texts(QtMsgType type);
    static QStringList warnings() { return texts(QtWarningMsg); }
    // How many messages of the type contain the text (every one of the type for an empty text).
    static int count(QtMsgType type, const QString& containing = QString());
    static bool has(QtMsgType type, const QString& containing) { return count(type, containing) > 0; }
    // Every text so far, one a line, whatever its type.
    static QString all();
    static void clear();
    // Waits until at least `times` messages of the type contain the text; false after timeoutMs.
    static bool waitFor(QtMsgType type, const QString& containing, int times, int timeoutMs);

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QtMessageHandler m_previous = nullptr;
    Passing m_previousPassing = Passing::Kept;
};

} // namespace tqtest
