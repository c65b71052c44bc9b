// The tally server with real clients on 127.0.0.1 (each test program listens on a free port of
// its own through TQ_TALLY_PORT): greeting, tally lines, a second server, clients that go, a
// burst of lines within one pass of the event loop and a client that never reads.
#include "libtally/server/FlexTally.h"
#include "libtally/server/TallyManager.h"
#include "libtally/tests/TallyTestPort.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using tqtest::LogCapture;

namespace {

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

struct Client {
    explicit Client(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }
    // Reads until `lines` complete lines arrived (events keep running).
    QList<QByteArray> lines(int count, int timeoutMs = 3000)
    {
        pumpUntil(
            [&] {
                buffer += socket.readAll();
                return buffer.count("\r\n") >= count;
            },
            timeoutMs);
        QList<QByteArray> out;
        int at = 0;
        for (int i = 0; i < count; ++i) {
            const int end = buffer.indexOf("\r\n", at);
            if (end < 0)
                break;
            out << buffer.mid(at, end - at + 2);
            at = end + 2;
        }
        buffer.remove(0, at);
        return out;
    }
    QTcpSocket socket;
    QByteArray buffer;
};

const QList<QByteArray> kGreeting{"VERSION OK 23.0.0.39\r\n", "SUBSCRIBE TALLY\r\n", "SUBSCRIBE OK TALLY Subscribed\r\n"};

} // namespace

TEST(TallyServer, ClientsAreGreetedThenGetEveryTallyLine)
{
    const quint16 port = tallytest::useFreeTallyPort();
    EXPECT_EQ(FlexTally::port(), port);
    LogCapture log;
    EXPECT_EQ(TallyManager::m_instance, nullptr);
    {
        TallyManager manager;
        EXPECT_EQ(TallyManager::m_instance, &manager);
        ASSERT_EQ(manager.outputCount(), 1) << qPrintable(LogCapture::all());
        EXPECT_TRUE(LogCapture::has(QtInfoMsg, "Tally server started!"));
        manager.tallyCommand(QStringLiteral("1000")); // no clients yet: dropped

        Client a(port), b(port);
        EXPECT_EQ(a.lines(3), kGreeting);
        EXPECT_EQ(b.lines(3), kGreeting);
        // Four slots, slot 2 on program, slot 0 on preview.
        manager.tallyCommand(QStringLiteral("2010"));
        manager.tallyCommand(1, 0);
        for (Client* c : {&a, &b})
            EXPECT_EQ(c->lines(2), (QList<QByteArray>{"TALLY OK 2010\r\n", "TALLY OK 10\r\n"}));
        QThread::msleep(20);
        QCoreApplication::processEvents();
        EXPECT_TRUE(a.socket.readAll().isEmpty()) << "the line from before the client connected is not sent";
    }
    EXPECT_EQ(TallyManager::m_instance, nullptr);
    qunsetenv("TQ_TALLY_PORT");
    EXPECT_EQ(FlexTally::port(), 8099);
}

TEST(TallyServer, ASecondServerOnThePortDoesNotStart)
{
    tallytest::useFreeTallyPort();
    LogCapture log;
    FlexTally first;
    ASSERT_TRUE(first.initialize());
    TallyManager second;
    EXPECT_TRUE(LogCapture::has(QtWarningMsg, "Tally server could not start"));
    EXPECT_EQ(second.outputCount(), 0);
    second.tallyCommand(QStringLiteral("0100")); // goes nowhere, silently
    qunsetenv("TQ_TALLY_PORT");
}

TEST(TallyServer, ClientsThatGoOrNeverReadAreDroppedWithoutStallingTheOthers)
{
    const quint16 port = tallytest::useFreeTallyPort();
    LogCapture log;
    FlexTally server;
    const int stallTimeoutMs = 1500;
    server.setQueueLimits(32 * 1024, stallTimeoutMs);
    ASSERT_TRUE(server.initialize());

    auto leaving = std::make_unique<Client>(port);
    Client reader(port);
    // A light that connects and then never reads, with a tiny receive window.
    const int staller = ::socket(AF_INET, SOCK_STREAM, 0);
    const int window = 2048;
    ::setsockopt(staller, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(staller, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(pumpUntil([&] { return server.clientCount() == 3; }));
    EXPECT_EQ(reader.lines(3), kGreeting);

    leaving->socket.disconnectFromHost();
    leaving.reset();
    ASSERT_TRUE(pumpUntil([&] { return server.clientCount() == 2; })) << "a client that went is dropped";

    // Far more lines than the staller's buffers and queue hold: each call returns at once, the
    // reader gets all of them in order, and the staller is dropped once its queue stayed full
    // past the time bound, not before.
    const int count = 20000;
    QElapsedTimer burst;
    burst.start();
    QByteArray got;
    for (int i = 0; i < count; ++i) {
        server.command(i, 0);
        if (i % 20 == 0) {
            QCoreApplication::processEvents();
            got += reader.socket.readAll();
        }
    }
    if (burst.elapsed() < stallTimeoutMs / 2) {
        EXPECT_EQ(server.clientCount(), 2) << "the staller is kept until its time bound";
    }
    EXPECT_TRUE(pumpUntil([&] {
        got += reader.socket.readAll();
        return got.count("\r\n") >= count;
    }, 10000));
    EXPECT_EQ(got.count("\r\n"), count);
    EXPECT_TRUE(got.startsWith("TALLY OK 00\r\nTALLY OK 10\r\n"));
    EXPECT_TRUE(got.endsWith(QByteArray("TALLY OK ") + QByteArray::number(count - 1) + "0\r\n"));
    EXPECT_TRUE(pumpUntil([&] { return server.clientCount() == 1; }, stallTimeoutMs + 5000)) << "the staller is dropped";
    EXPECT_TRUE(LogCapture::has(QtInfoMsg, "Tally client dropped: it does not take its lines"));
    ::close(staller);
}

namespace {

// The numbers of the tally lines "TALLY OK <n>\r\n" in got, in order, and the state of the
// last line apart. False when a line is not whole.
bool numbersOf(const QByteArray& got, QList<int>& numbers, QByteArray& last)
{
    QList<QByteArray> states;
    for (const QByteArray& line : got.split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith("TALLY OK ") || !line.endsWith('\r'))
            return false;
        states << line.mid(9, line.size() - 10);
    }
    if (states.isEmpty())
        return false;
    last = states.takeLast();
    for (const QByteArray& state : states) {
        bool ok = false;
        numbers << state.toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

TEST(TallyServer, AReaderKeepsItsLightThroughABurstWithinOnePassAndGetsTheStateAfterIt)
{
    struct Case {
        const char* name;
        qint64 maxQueuedBytes;
        bool everyLine; // the queue holds the whole burst
    };
    const Case cases[] = {
        {"default queue", FlexTally::kMaxQueuedBytes, true},
        {"small queue that overflows", 4 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quint16 port = tallytest::useFreeTallyPort();
        FlexTally server;
        server.setQueueLimits(c.maxQueuedBytes, FlexTally::kStallTimeoutMs);
        ASSERT_TRUE(server.initialize());
        Client reader(port);
        ASSERT_EQ(reader.lines(3), kGreeting);

        // 20,000 states without the event loop running once, then the state that holds.
        const int count = 20000;
        for (int i = 0; i < count; ++i)
            server.command(QString::number(i));
        server.command(QStringLiteral("0120"));
        EXPECT_EQ(server.clientCount(), 1) << "a reader is never dropped within one burst";

        QByteArray got = reader.buffer;
        ASSERT_TRUE(pumpUntil([&] {
            got += reader.socket.readAll();
            return got.endsWith("TALLY OK 0120\r\n");
        }, 10000)) << got.right(200).constData();
        EXPECT_EQ(server.clientCount(), 1);
        QList<int> numbers;
        QByteArray last;
        ASSERT_TRUE(numbersOf(got, numbers, last)) << "lines arrive whole";
        EXPECT_EQ(last, QByteArray("0120"));
        ASSERT_FALSE(numbers.isEmpty());
        for (int i = 1; i < numbers.size(); ++i)
            ASSERT_LT(numbers.at(i - 1), numbers.at(i)) << "in order, at " << i;
        EXPECT_EQ(numbers.first(), 0);
        EXPECT_EQ(numbers.last(), count - 1) << "the newest lines are kept";
        if (c.everyLine)
            EXPECT_EQ(numbers.size(), count);
        else
            EXPECT_LT(numbers.size(), count) << "older lines gave way in the small queue";
    }
    qunsetenv("TQ_TALLY_PORT");
}
