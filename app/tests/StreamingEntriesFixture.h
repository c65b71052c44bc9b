#pragma once
// Streaming entries started with the main window's Streaming button in the running program, on
// the engine's own pulse, to servers of the test's own on 127.0.0.1: the program with its
// window, RTMP servers whose publishers the test holds, and the button and its time.

#include "app/control/CommandManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/mux/FFMpegMuxer.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/RtmpServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace streamtest {

constexpr int kRate = 25;

// Where an RTMP server asks whether to take a publisher: every question is held until the test
// refuses them all (403, as for a stream key the server does not know).
class PublishGate {
public:
    PublishGate()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_questions << socket;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { m_asked[socket] += socket->readAll(); });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url() const { return QString("http://127.0.0.1:%1/publish").arg(m_server.serverPort()); }
    // Whether a whole question naming the key came.
    bool asked(const QString& key) const
    {
        for (const QByteArray& question : m_asked)
            if (question.contains("\r\n\r\n") && question.contains("name=" + key.toUtf8()))
                return true;
        return false;
    }
    void refuse()
    {
        for (QTcpSocket* socket : m_questions) {
            socket->write("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        }
        m_questions.clear();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_questions;
    QHash<QTcpSocket*, QByteArray> m_asked;
};

class StreamingEntries : public apptest::PulsedProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProgram("entries.tqprj", kRate));
        window = WindowManager::instance();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        ASSERT_NE(barsOnProgram(), nullptr);
        ASSERT_TRUE(apptest::waitUntil(
            [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; },
            20000))
            << "the start's fade-in ends";
    }

    void TearDown() override
    {
        if (engine && engine->isStreaming())
            engine->stopStreaming();
        apptest::outputsFinished();
        apptest::PulsedProgramTest::TearDown();
    }

    // A stream entry of the program's size to rtmp://127.0.0.1:port/live with the key.
    static CodecPreset entry(const QString& name, quint16 port, const QString& key)
    {
        CodecPreset p;
        *p.container() = "flv";
        p.videoCodec()->codec = "H264";
        p.videoCodec()->width = 320;
        p.videoCodec()->height = 180;
        p.videoCodec()->frameRate = kRate;
        p.videoCodec()->bitRate = 1000;
        p.audioCodec()->enabled = false;
        p.local()->enabled = false;
        p.streaming()->enabled = true;
        p.streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
        p.streaming()->key = key;
        p.presetName = name;
        return p;
    }

    // A port that was free a moment ago and that nothing listens on now.
    static quint16 closedPort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    // The status line as the operator reads it, against the faults the button's tip lists in the
    // order they were told: it fits the bar, and gives the first of them whole, then how many
    // more there are. Returns how many it names.
    int checkLine(const QStringList& faults) const
    {
        QStatusBar* bar = window->statusBar();
        // the message's room: the status bar less its margins and the size grip, as it draws it
        auto* grip = bar->findChild<QSizeGrip*>();
        const int room = (grip && grip->isVisible() ? grip->x() : bar->width() - 12) - 6;
        const QString line = bar->currentMessage();
        EXPECT_LE(QFontMetrics(bar->font()).horizontalAdvance(line), room) << qPrintable(line);
        std::printf("  %d faults, the status line in %d px: %s\n", int(faults.size()), room, qPrintable(line));
        if (line == faults.join(' '))
            return faults.size();
        int named = 0;
        while (named < faults.size() && line.startsWith(QStringList(faults.mid(0, named + 1)).join(' ').chopped(1)))
            ++named;
        EXPECT_GE(named, 1) << "the first fault is named whole: " << qPrintable(line);
        EXPECT_EQ(line.toStdString(), (QStringList(faults.mid(0, named)).join(' ').chopped(1)
                                       + QString(", and %1 more; see the button's tip.").arg(faults.size() - named))
                                          .toStdString());
        return named;
    }

    // The faults on the button's tip, in the order they were told (not the entries connecting).
    QStringList tipFaults() const
    {
        QStringList faults;
        for (const QString& line : button()->toolTip().split('\n'))
            if (line.contains(" could not start: ") || line.contains(" stopped at "))
                faults << line;
        return faults;
    }

    QPushButton* button() const { return window->form()->streaming; }
    bool streamRuns() const { return !window->form()->streamingTime->isHidden(); }

    WindowManager* window = nullptr;
};

} // namespace streamtest
